/*
 * Checks level changes against the capability flags and ranges, then passes the sample and its
 * levels to the device's mixer under the buffer's voice group.
 */
#include "audio/DirectSoundBuffer.h"

#include "audio/Decibels.h"
#include "audio/DirectSoundTypes.h"

// Members are set in declaration order, so device_ already holds the moved pointer when group_
// asks its mixer for a new group.
DirectSoundBuffer::DirectSoundBuffer(std::shared_ptr<AudioDevice> device,
                                     std::shared_ptr<const Sample> sample, long flags)
    : device_(std::move(device)), sample_(std::move(sample)), flags_(flags),
      group_(device_->Voices().NewGroup()) {}

bool DirectSoundBuffer::SetVolume(long volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME) || volume < Decibels::VolumeMin || volume > Decibels::VolumeMax)
        return false;
    volume_ = volume;
    return device_->Voices().SetLevels(group_, volume_, pan_);
}

bool DirectSoundBuffer::SetPan(long pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN) || pan < Decibels::PanLeft || pan > Decibels::PanRight)
        return false;
    pan_ = pan;
    return device_->Voices().SetLevels(group_, volume_, pan_);
}

bool DirectSoundBuffer::Play(long flags, const Cue& cue) {
    if (flags & DSBPLAY_LOOPING)
        return false;
    return device_->Voices().Play(sample_, volume_, pan_, cue, group_);
}
