// START to the first beat when the sound output has been resting: the stream corked (and the
// sink suspended, where the server suspends idle sinks), and, for comparison, while the stream
// still plays. A beat scheduler runs on the real device as the windows run it; the sink's
// monitor is recorded from START on. Prints, per case and tempo, how much later than one
// interval after START the first beat was heard, how long the stream took to report its
// timing, and how far ahead of the speaker the stream had been written at the end of the run
// (its latency, less up to one request). Then, still running, the sound is changed: how far
// ahead of the speaker the frames were taken up for rendering (a beat there is out of reach of
// the change, and 20 ms beyond), and how far ahead the first beat the change reached was. Then how long
// closing the sound output takes, with and without a large sample being decoded meanwhile. Usage:
// first_beat_timing [trials] [monitor source]; 0 trials measure the closing alone. Needs a PulseAudio server
// whose default sink is the one the monitor listens to.

#include "BeatScheduler.h"
#include "Clock.h"
#include "Recorder.h"
#include "audio/AudioOutput.h"
#include "audio/SampleCache.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sndfile.h>
#include <thread>
#include <vector>

namespace {
double Now() {
    return PlatformClock::Current().Now();
}

void SleepFor(double milliseconds) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds));
}

// 8 ms of 2 kHz at full level from its first sample.
std::shared_ptr<const Sample> Click(int rate) {
    auto sample = std::make_shared<Sample>();
    sample->path = "click";
    for (int i = 0; i < rate * 8 / 1000; ++i) {
        const auto value = static_cast<float>(0.8 * std::cos(2 * std::numbers::pi * 2000.0 * i / rate));
        sample->frames.insert(sample->frames.end(), {value, value});
    }
    return sample;
}

qint64 FirstOnset(const std::vector<float>& samples) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > 0.1f)
            return static_cast<qint64>(i);
    }
    return -1;
}

struct Trial {
    double late = NAN;  // first beat heard minus (START + one interval), ms
    double known = NAN; // START to the stream's first timing report, ms
    double ahead = NAN; // the last frame written is heard this much later, ms
    double taken = NAN; // the frames taken up for rendering reach this far ahead, ms
    double reach = NAN; // a change reached the first beat this far ahead, ms
};

// One run from START until the first beat has sounded, and `more` milliseconds on.
Trial RunOnce(const std::shared_ptr<AudioDevice>& output, const QString& monitor, double interval,
              double more = 0) {
    AudioDevice& device = *output;
    Mixer& mixer = device.Voices();
    const std::shared_ptr<const Sample> click = Click(mixer.Rate());
    const quint64 group = mixer.NewGroup();
    bool changing = false;
    double changed = NAN;
    BeatScheduler beats(
        [&](const Cue& cue) {
            if (changing && std::isnan(changed))
                changed = cue.moment;
            mixer.Play(click, 0, 0, cue, group);
            return BeatMark{};
        },
        [](const BeatMark&) {});
    Recorder recorder(monitor, mixer.Rate());
    const double start = Now();
    beats.Start(output, start, interval);
    Trial trial;
    for (double now = start; now < start + interval + 1200 + more; now = Now()) {
        if (std::isnan(trial.known) && device.Known())
            trial.known = now - start;
        beats.DecideAhead(now);
        beats.Heard(now);
        SleepFor(4);
    }
    trial.ahead = device.MomentOf(static_cast<double>(device.Rendered())) - Now();
    const double change = Now();
    trial.taken = device.MomentOf(static_cast<double>(mixer.Claimed())) - change;
    changing = true;
    beats.DecideAgain(change);
    for (int tries = 0; tries < 100 && std::isnan(changed); ++tries) {
        SleepFor(1);
        beats.DecideAhead(Now());
    }
    trial.reach = changed - change;
    beats.Stop();
    recorder.Stop();
    const qint64 onset = FirstOnset(recorder.Samples());
    if (onset >= 0)
        trial.late = recorder.TimeOf(static_cast<double>(onset)) - start - interval;
    return trial;
}

void Print(const char* what, double tempo, const std::vector<Trial>& trials) {
    std::printf("%-34s tempo %3.0f  first beat late by (ms):", what, tempo);
    for (const Trial& trial : trials)
        std::printf(" %7.2f", trial.late);
    std::printf("   timing known after (ms):");
    for (const Trial& trial : trials)
        std::printf(" %5.1f", trial.known);
    std::printf("   written ahead (ms):");
    for (const Trial& trial : trials)
        std::printf(" %4.0f", trial.ahead);
    std::printf("   taken up ahead (ms):");
    for (const Trial& trial : trials)
        std::printf(" %4.0f", trial.taken);
    std::printf("   a change reached a beat ahead by (ms):");
    for (const Trial& trial : trials)
        std::printf(" %4.0f", trial.reach);
    std::printf("\n");
}

QString WriteLargeWave(const QString& path) {
    SF_INFO info{};
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    info.channels = 2;
    info.samplerate = 192000;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    std::vector<float> second(2 * 192000, 0.1f);
    for (int i = 0; i < 59; ++i)
        sf_writef_float(file, second.data(), 192000);
    sf_close(file);
    return path;
}

double TimeClosing(bool decoding, const QString& large) {
    std::shared_ptr<AudioDevice> device = AudioOutput::Device();
    if (!device)
        return NAN;
    if (decoding) {
        SampleCache::Instance().Get(large, device->Voices().Rate());
        SleepFor(50);
    }
    const double before = Now();
    AudioOutput::Reset();
    return Now() - before;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int trials = arguments.size() > 1 ? arguments[1].toInt() : 5;
    const QString monitor = arguments.size() > 2 ? arguments[2] : QString("bench.monitor");

    std::shared_ptr<AudioDevice> device = AudioOutput::Device();
    if (!device) {
        std::printf("no sound device\n");
        return 1;
    }
    for (const double tempo : {120.0, 275.0}) {
        const double interval = 60000 / tempo;
        std::vector<Trial> resting;
        std::vector<Trial> playing;
        for (int i = 0; i < trials; ++i) {
            // At rest long enough for the stream to cork and an idle sink to be suspended.
            SleepFor(4500);
            resting.push_back(RunOnce(device, monitor, interval));
            device->Wake();
            SleepFor(1500);
            playing.push_back(RunOnce(device, monitor, interval));
        }
        Print("from rest (stream corked)", tempo, resting);
        Print("stream playing", tempo, playing);
        Print("run going for 20 s", tempo, {RunOnce(device, monitor, interval, 20000)});
    }

    QTemporaryDir folder;
    const QString large = WriteLargeWave(folder.filePath("large.wav"));
    const int closings = std::max(trials, 3);
    std::printf("closing the sound output (ms):");
    for (int i = 0; i < closings; ++i)
        std::printf(" %.1f", TimeClosing(false, large));
    std::printf("\nclosing it with a minute-long 192 kHz sample being decoded (ms):");
    for (int i = 0; i < closings; ++i)
        std::printf(" %.1f", TimeClosing(true, large));
    std::printf("\n");
    return 0;
}
