/*
 * Keeps a table of sound buffers on one output device and plays a wave file by loading it into a
 * slot, adjusting the buffer and queuing it at a cue. InitSound has to succeed and InitSlots has
 * to size the table first; until then loading does nothing and playing returns false. Each play
 * builds a new buffer, which replaces the slot's old one only once it has been made.
 */
#include "DX7Sound.h"

#include "MessageBox.h"
#include "Program.h"

#include <QCoreApplication>

namespace DX7Sound {
// At exit these go in reverse order of definition: the buffers first, then the device, then the
// object that made it.
std::unique_ptr<DirectX7> DX;
std::unique_ptr<DirectSound> DS;
std::vector<SoundSlot> Slots;
} // namespace DX7Sound

namespace {
// The slot's buffer, or nullptr for an index outside the table or a slot never loaded: such
// calls do nothing.
DirectSoundBuffer* SlotBuffer(qint16 slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= DX7Sound::Slots.size())
        return nullptr;
    return DX7Sound::Slots[static_cast<std::size_t>(slot)].Buffer.get();
}

// Every buffer: static, with frequency, pan and volume control; 16-bit stereo PCM at 44.1 kHz.
DSBUFFERDESC BufferDescription() {
    DSBUFFERDESC desc;
    desc.lFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.fxFormat.nFormatTag = WAVE_FORMAT_PCM;
    desc.fxFormat.nChannels = 2;
    desc.fxFormat.lSamplesPerSec = 44100;
    desc.fxFormat.nBitsPerSample = 16;
    // 2 bytes times 2 channels make 4 bytes a frame, and 4 times 44100 make 176400 bytes a second.
    desc.fxFormat.nBlockAlign = desc.fxFormat.nBitsPerSample / 8 * desc.fxFormat.nChannels;
    desc.fxFormat.lAvgBytesPerSec = desc.fxFormat.nBlockAlign * desc.fxFormat.lSamplesPerSec;
    return desc;
}
} // namespace

void DX7Sound::InitSound(QWidget* window) {
    if (!DX)
        DX = std::make_unique<DirectX7>();
    DS = DX->DirectSoundCreate(QString());
    if (!DS) {
        MsgBox("Unable to start DirectSound. Check to see that your sound card is properly installed",
               MessageIcon::None, QCoreApplication::applicationName(), window);
        EndProgram();
        // Keeps the null DS from being used below should EndProgram come back.
        return;
    }
    DS->SetCooperativeLevel(window, DSSCL_PRIORITY);
}

void DX7Sound::InitSlots(qint16 n, const QString& file) {
    Slots.clear();
    // Both ends count: n = 2 makes slots 0, 1 and 2, and n = -1 makes none.
    Slots.resize(static_cast<std::size_t>(std::max<qint16>(0, n + 1)));
    for (int slot = 0; slot <= n; ++slot) {
        LoadSlot(static_cast<qint16>(slot), file);
        SetSlotVolume(static_cast<qint16>(slot), 80);
    }
}

void DX7Sound::LoadSlot(qint16 slot, const QString& file) {
    if (!DS || slot < 0 || static_cast<std::size_t>(slot) >= Slots.size())
        return;
    const DSBUFFERDESC desc = BufferDescription();
    std::unique_ptr<DirectSoundBuffer> buffer = DS->CreateSoundBufferFromFile(file, desc);
    if (!buffer)
        return;
    SoundSlot& entry = Slots[static_cast<std::size_t>(slot)];
    // The new buffer takes the old one's place: its sound cuts the old one's where it begins.
    if (entry.Buffer)
        buffer->JoinGroupOf(*entry.Buffer);
    // This destroys the old buffer, so the joining has to come before it.
    entry.Buffer = std::move(buffer);
    entry.Loaded = FlagTrue;
}

void DX7Sound::SetSlotVolume(qint16 slot, quint8 volume) {
    // In hundredths of a decibel: 80 gives -1200, 85 gives -900 and 100 gives 0.
    if (DirectSoundBuffer* buffer = SlotBuffer(slot))
        buffer->SetVolume(60 * volume - 6000);
}

void DX7Sound::SetSlotPan(qint16 slot, quint8 pan) {
    DirectSoundBuffer* buffer = SlotBuffer(slot);
    if (!buffer)
        return;
    // The ends jump to the full range; between them 1 gives -4900, 50 gives 0 and 99 gives 4900.
    if (pan == 0)
        buffer->SetPan(-10000);
    else if (pan == 100)
        buffer->SetPan(10000);
    else
        buffer->SetPan(100 * pan - 5000);
}

bool DX7Sound::PlaySample(qint16 slot, const QString& file, quint8 volume, quint8 pan, quint8 flags,
                          const Cue& cue) {
    LoadSlot(slot, file);
    if (pan < 100 && pan != 50)
        SetSlotPan(slot, pan);
    if (volume < 100)
        SetSlotVolume(slot, volume);
    DirectSoundBuffer* buffer = SlotBuffer(slot);
    // The null test comes first: a buffer that is there proves the index valid for the table.
    // After a failed load this plays the sample the slot held before.
    return buffer && Slots[static_cast<std::size_t>(slot)].Loaded == FlagTrue && buffer->Play(flags, cue);
}

bool DX7Sound::PlaySlot0(const QString& file, const Cue& cue) {
    return PlaySample(0, file, 85, 50, 0, cue);
}

bool DX7Sound::PlaySlot1(const QString& file, const Cue& cue) {
    return PlaySample(1, file, 85, 50, 0, cue);
}

bool DX7Sound::PlaySlot2(const QString& file, const Cue& cue) {
    return PlaySample(2, file, 85, 50, 0, cue);
}
