#pragma once

#include "audio/AudioDevice.h"
#include "audio/Sample.h"

#include <memory>

// One decoded sample with its own volume and pan, played through the device's mixer.
// Playing it again restarts it. Buffers may share one voice group, as the buffers that follow
// each other in a sample slot do: a sound of the group then cuts the one before it.
class DirectSoundBuffer {
public:
    // UI thread only. `flags` are the DSBCAPS_ capabilities the buffer was made with.
    DirectSoundBuffer(std::shared_ptr<AudioDevice> device, std::shared_ptr<const Sample> sample, long flags);
    DirectSoundBuffer(const DirectSoundBuffer&) = delete;
    DirectSoundBuffer& operator=(const DirectSoundBuffer&) = delete;

    // UI thread only. Volume in hundredths of a decibel, -10000 (silence) to 0 (full level);
    // false, changing nothing, outside that range or without DSBCAPS_CTRLVOLUME. Takes effect
    // on a sound already playing too; false as well when the device took no more requests, and
    // then only the next Play has the new level.
    bool SetVolume(long volume);
    // UI thread only. Pan in hundredths of a decibel, -10000 (left only) to +10000 (right
    // only); false outside that range or without DSBCAPS_CTRLPAN, and as SetVolume.
    bool SetPan(long pan);
    // Any thread that owns the buffer.
    long GetVolume() const { return volume_; }
    long GetPan() const { return pan_; }

    // UI thread only. Plays the sample once from its start at `cue`, and returns at once.
    // Only 0 is offered as flags; looping gives false, as does a device that takes no more
    // requests.
    bool Play(long flags, const Cue& cue);

    // UI thread only. From now on this buffer's sounds cut those of `other`'s group, and the
    // other way round.
    void JoinGroupOf(const DirectSoundBuffer& other) { group_ = other.group_; }

    // The decoded sound.
    const Sample& Sound() const { return *sample_; }

private:
    std::shared_ptr<AudioDevice> device_;
    std::shared_ptr<const Sample> sample_;
    long flags_;
    quint64 group_;
    long volume_ = 0;
    long pan_ = 0;
};
