// clicktrack: writes a wave file that plays a sample again and again at a fixed interval, as a
// reference beat for testing the sound path.
//   clicktrack SAMPLE.wav OUT.wav COUNT INTERVAL_MS [LEAD_MS]
// The first copy starts after LEAD_MS (default 200) of silence; each copy starts a whole number
// of frames after the previous one, the interval rounded to the nearest frame. The output has
// the sample's rate and channels, 16-bit.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sndfile.h>
#include <string>
#include <vector>

namespace {
bool Number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0' && value >= 0.0;
}
} // namespace

int main(int argc, char** argv) {
    double count = 0.0;
    double intervalMs = 0.0;
    double leadMs = 200.0;
    if ((argc != 5 && argc != 6) || !Number(argv[3], count) || count < 1.0 || !Number(argv[4], intervalMs) ||
        (argc == 6 && !Number(argv[5], leadMs))) {
        std::fprintf(stderr, "usage: clicktrack SAMPLE.wav OUT.wav COUNT INTERVAL_MS [LEAD_MS]\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* in = sf_open(argv[1], SFM_READ, &info);
    if (!in) {
        std::fprintf(stderr, "clicktrack: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    std::vector<float> sample(static_cast<std::size_t>(info.frames) * channels);
    sample.resize(static_cast<std::size_t>(sf_readf_float(in, sample.data(), info.frames)) * channels);
    sf_close(in);

    const std::size_t copies = static_cast<std::size_t>(count);
    const std::size_t interval = static_cast<std::size_t>(std::lround(intervalMs * info.samplerate / 1000.0));
    const std::size_t lead = static_cast<std::size_t>(std::lround(leadMs * info.samplerate / 1000.0));
    const std::size_t frames = sample.size() / channels;
    // A second of silence after the last copy lets a recording catch all of it.
    std::vector<float> track(
        (lead + (copies - 1) * interval + frames + static_cast<std::size_t>(info.samplerate)) * channels,
        0.f);
    for (std::size_t copy = 0; copy < copies; ++copy) {
        const std::size_t start = (lead + copy * interval) * channels;
        for (std::size_t i = 0; i < sample.size(); ++i) {
            track[start + i] += sample[i];
        }
    }

    SF_INFO outInfo{};
    outInfo.samplerate = info.samplerate;
    outInfo.channels = info.channels;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(argv[2], SFM_WRITE, &outInfo);
    if (!out) {
        std::fprintf(stderr, "clicktrack: cannot write %s\n", argv[2]);
        return 1;
    }
    const sf_count_t written =
        sf_writef_float(out, track.data(), static_cast<sf_count_t>(track.size() / channels));
    const bool complete = written == static_cast<sf_count_t>(track.size() / channels);
    if (sf_close(out) != 0 || !complete) {
        std::fprintf(stderr, "clicktrack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
