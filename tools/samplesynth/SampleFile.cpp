/*
 * Trims a sound to its audible part, fades its end and sets its peak, and moves mono sounds from
 * and to wave files through libsndfile. Finished works on its own copy in memory; Read and Write
 * report failure by their result alone.
 */
#include "SampleFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sndfile.h>

namespace {
float Peak(const std::vector<float>& sound) {
    float peak = 0.f;
    for (const float value : sound) {
        peak = std::max(peak, std::fabs(value));
    }
    return peak;
}
} // namespace

std::vector<float> SampleFile::Finished(std::vector<float> sound, double rate, double peakDb, double fadeMs) {
    const float peak = Peak(sound);
    // Silence has no audible part to find and no peak to divide by, so it goes back unchanged.
    if (peak == 0.f) {
        return sound;
    }
    const auto audible = [peak](float value) { return std::fabs(value) >= 0.01f * peak; };
    const auto first = std::find_if(sound.begin(), sound.end(), audible);
    // `base()` of the reverse iterator points one past the last audible sample, just the end the
    // copy below needs.
    const auto last = std::find_if(sound.rbegin(), sound.rend(), audible).base();
    sound = std::vector<float>(first, last);

    // A fade longer than the sound shrinks to the sound's length.
    const std::size_t fade =
        std::min(sound.size(), static_cast<std::size_t>(std::lround(fadeMs * rate / 1000.0)));
    for (std::size_t i = 0; i < fade; ++i) {
        // Counting from `i + 1` makes the last position exactly 1, where the factor is 0.
        const double position = static_cast<double>(i + 1) / static_cast<double>(fade);
        sound[sound.size() - fade + i] *=
            static_cast<float>(0.5 + 0.5 * std::cos(std::numbers::pi * position));
    }

    // Measured again because the fade may have lowered the peak. -1 dB asks for about 0.891.
    const float gain = static_cast<float>(std::pow(10.0, peakDb / 20.0)) / Peak(sound);
    for (float& value : sound) {
        value *= gain;
    }
    return sound;
}

bool SampleFile::Read(const std::string& path, std::vector<float>& sound, double& rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return false;
    }
    const bool mono = info.channels == 1;
    if (mono) {
        sound.resize(static_cast<std::size_t>(info.frames));
        sound.resize(static_cast<std::size_t>(sf_readf_float(file, sound.data(), info.frames)));
        rate = info.samplerate;
    }
    // Reached for files of any channel count; with more than one, `sound` and `rate` stay
    // untouched.
    sf_close(file);
    return mono;
}

bool SampleFile::Write(const std::string& path, const std::vector<float>& sound, double rate) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        return false;
    }
    const sf_count_t frames = static_cast<sf_count_t>(sound.size());
    const bool written = sf_writef_float(file, sound.data(), frames) == frames;
    // Closing comes first in the condition, so the file is closed even after a short write.
    return sf_close(file) == 0 && written;
}
