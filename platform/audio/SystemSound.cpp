/*
 * Looks up a wave file at the output mixer's rate and starts it there.
 */
#include "audio/SystemSound.h"

#include "audio/AudioOutput.h"
#include "audio/SampleCache.h"

bool sndPlaySound(const QString& path, unsigned flags, const Cue& cue) {
    if (flags != SND_ASYNC)
        return false;
    const std::shared_ptr<AudioDevice> device = AudioOutput::Device();
    if (!device)
        return false;
    Mixer& mixer = device->Voices();
    std::shared_ptr<const Sample> sample = SampleCache::Instance().Get(path, mixer.Rate());
    // A large file still being decoded ends here too: this call plays nothing, a later one can.
    if (!sample)
        return false;
    return mixer.Play(std::move(sample), 0, 0, cue, Mixer::SystemSoundGroup);
}
