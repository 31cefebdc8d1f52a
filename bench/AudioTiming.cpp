// Plays clicks 500 ms apart through the real sound device, each cued 200 ms ahead for the
// frame the server's latency report says is heard at its moment, while recording the
// PulseAudio sink's monitor, and prints how evenly they sounded and how far from their moments.
// Usage: audio_timing [clicks] [monitor source] [recording.wav]
// Needs a PulseAudio server whose default sink is the one the monitor listens to.

#include "Clock.h"
#include "Recorder.h"
#include "audio/AudioOutput.h"
#include "audio/DirectX7.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>
#include <sndfile.h>
#include <thread>
#include <vector>

namespace {
constexpr double Interval = 500.0;

double Now() {
    return PlatformClock::Current().Now();
}

void SleepUntil(double moment) {
    while (Now() < moment)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// A click that starts at full level on its first sample: 8 ms of 2 kHz.
QString WriteClick(const QString& path, int rate) {
    SF_INFO info{};
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    info.channels = 2;
    info.samplerate = rate;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    const int frames = rate * 8 / 1000;
    std::vector<double> samples;
    for (int i = 0; i < frames; ++i) {
        const double value = 0.8 * std::cos(2 * std::numbers::pi * 2000.0 * i / rate);
        samples.insert(samples.end(), {value, value});
    }
    sf_writef_double(file, samples.data(), frames);
    sf_close(file);
    return path;
}

std::vector<qint64> Onsets(const std::vector<float>& samples, int rate) {
    std::vector<qint64> onsets;
    qint64 last = -rate;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 0.1f && static_cast<qint64>(i) - last > rate / 5)
            onsets.push_back(static_cast<qint64>(i));
        if (std::fabs(samples[i]) > 0.1f)
            last = static_cast<qint64>(i);
    }
    return onsets;
}

struct Figures {
    double mean;
    double deviation;
    double minimum;
    double maximum;
};

Figures Describe(const std::vector<double>& values) {
    const double mean =
        std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
    double squares = 0;
    for (double value : values)
        squares += (value - mean) * (value - mean);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return {mean, std::sqrt(squares / static_cast<double>(values.size())), *low, *high};
}

void Print(const char* what, const Figures& figures) {
    std::printf("%-34s mean %9.3f  std dev %7.4f  min %9.3f  max %9.3f  (ms)\n", what, figures.mean,
                figures.deviation, figures.minimum, figures.maximum);
}

double MaxDeviation(const std::vector<double>& intervals) {
    double worst = 0;
    for (double interval : intervals)
        worst = std::max(worst, std::fabs(interval - Interval));
    return worst;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int clicks = arguments.size() > 1 ? arguments[1].toInt() : 40;
    const QString source = arguments.size() > 2 ? arguments[2] : QString("bench.monitor");
    const QString recordingPath = arguments.size() > 3 ? arguments[3] : QString();

    DirectX7 dx;
    std::unique_ptr<DirectSound> ds = dx.DirectSoundCreate(QString());
    if (!ds) {
        std::printf("no sound device\n");
        return 1;
    }
    AudioDevice& device = *AudioOutput::Device();
    Mixer& mixer = device.Voices();
    mixer.KeepStartLog();
    const int rate = mixer.Rate();
    QTemporaryDir folder;
    const QString click = WriteClick(folder.filePath("click.wav"), rate);

    Recorder recorder(source, rate);
    if (!recorder.Started()) {
        std::printf("parec did not start\n");
        return 1;
    }
    // Let the stream settle and the recording begin.
    SleepUntil(Now() + 1500);

    DSBUFFERDESC desc;
    desc.lFlags = DSBCAPS_STATIC | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    desc.fxFormat.nFormatTag = WAVE_FORMAT_PCM;
    desc.fxFormat.nChannels = 2;
    std::vector<double> moments;
    std::unique_ptr<DirectSoundBuffer> slot;
    const double first = Now() + 400;
    for (int i = 0; i < clicks; ++i) {
        const double moment = first + i * Interval;
        SleepUntil(moment - 200);
        moments.push_back(moment);
        Cue cue;
        cue.frame = std::llround(device.FrameAt(moment));
        cue.moment = moment;
        slot = ds->CreateSoundBufferFromFile(click, desc);
        if (!slot || !slot->Play(0, cue))
            std::printf("click %d could not be played\n", i);
    }
    SleepUntil(Now() + 1000);
    recorder.Stop();
    if (!recordingPath.isEmpty())
        recorder.Save(recordingPath);

    const std::vector<qint64> onsets = Onsets(recorder.Samples(), rate);
    std::printf(
        "device rate %d Hz (the sink runs at %.1f Hz of the steady clock), %d clicks asked for, %zu heard\n",
        rate, 1000.0 / recorder.Period(), clicks, onsets.size());
    if (onsets.size() != moments.size() || onsets.size() < 2) {
        mixer.Collect();
        for (const StartedVoice& voice : mixer.StartLog())
            std::printf("started: moment %.3f frame %lld\n", voice.moment,
                        static_cast<long long>(voice.startFrame));
        for (qint64 onset : onsets)
            std::printf("heard: %.3f\n", recorder.TimeOf(static_cast<double>(onset)));
        return 1;
    }
    std::vector<double> intervals;
    std::vector<double> fromMoment;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const double heard = recorder.TimeOf(static_cast<double>(onsets[i]));
        fromMoment.push_back(heard - moments[i]);
        if (i > 0)
            intervals.push_back(static_cast<double>(onsets[i] - onsets[i - 1]) * recorder.Period());
    }
    const Figures spacing = Describe(intervals);
    Print("interval between onsets", spacing);
    std::printf("%-34s %.4f ms\n", "max deviation from 500 ms", MaxDeviation(intervals));
    // The recorder hears the monitor a little after the sink plays; this shows how well the
    // latency report places a sound at its moment.
    Print("beat moment to recorded onset", Describe(fromMoment));

    // Where each voice went into the stream and where the sink put it: a change here is the
    // sound server slipping (an underrun), not the placement.
    mixer.Collect();
    if (mixer.StartLog().size() != onsets.size())
        return 0;
    std::vector<double> deviceOffsets;
    for (std::size_t i = 0; i < onsets.size(); ++i)
        deviceOffsets.push_back(static_cast<double>(onsets[i] - mixer.StartLog()[i].startFrame) *
                                recorder.Period());
    Print("stream frame to recorded onset", Describe(deviceOffsets));
    // A slip shifts the stream, and the placement takes a beat or three to follow it; the
    // intervals whose last two seconds saw no slip show the placement alone.
    std::vector<double> steady;
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        bool slipped = false;
        for (std::size_t k = i >= 4 ? i - 4 : 0; k < i; ++k)
            slipped = slipped || std::fabs(deviceOffsets[k] - deviceOffsets[i]) > 0.01;
        if (!slipped)
            steady.push_back(intervals[i - 1]);
    }
    std::printf("%zu of %zu intervals free of server slips\n", steady.size(), intervals.size());
    if (steady.empty())
        return 0;
    Print("interval free of server slips", Describe(steady));
    std::printf("%-34s %.4f ms\n", "max deviation free of server slips", MaxDeviation(steady));
    return 0;
}
