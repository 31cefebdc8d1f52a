#pragma once

#include "SoundSlot.h"
#include "audio/DirectSound.h"
#include "audio/DirectX7.h"

#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class QWidget;

// The sample slots of the extended metronome: each slot holds one sample loaded from a wave
// file, and up to three slots sound together on a beat. Volume and pan are given from 0 to
// 100; `cue` tells on which frame of the output a sound starts and which beat it belongs to.
// Everything here runs on the UI thread.
namespace DX7Sound {
// Created on first use by InitSound.
extern std::unique_ptr<DirectX7> DX;
// The sound device; empty until InitSound succeeds.
extern std::unique_ptr<DirectSound> DS;
// The slot table, from index 0; sized by InitSlots.
extern std::vector<SoundSlot> Slots;

// Starts the sound device for `window`. Without a device it says so in a message box and
// ends the program.
void InitSound(QWidget* window);
// Makes slots 0 to n afresh, each loaded with `file` at volume 80.
void InitSlots(qint16 n, const QString& file);
// Makes the slot's buffer anew from `file`; when that fails the slot keeps what it had.
void LoadSlot(qint16 slot, const QString& file);
// Volume 0 (-60 dB, faint) to 100 (full level).
void SetSlotVolume(qint16 slot, quint8 volume);
// Pan 0 (left only), 1 to 99 (-49 dB to +49 dB, 50 in the centre), 100 (right only).
void SetSlotPan(qint16 slot, quint8 pan);
// Reloads the slot from `file`, sets pan and volume and plays it once at `cue`. False when
// nothing was queued: no slot, no buffer, or a device that takes no more requests.
bool PlaySample(qint16 slot, const QString& file, quint8 volume, quint8 pan, quint8 flags, const Cue& cue);
// The click, accent 1 and accent 2: PlaySample on slot 0, 1 or 2 at volume 85 in the centre.
bool PlaySlot0(const QString& file, const Cue& cue);
bool PlaySlot1(const QString& file, const Cue& cue);
bool PlaySlot2(const QString& file, const Cue& cue);
} // namespace DX7Sound
