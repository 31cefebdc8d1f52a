// Plays clicks 500 ms apart through the real sound device, the way the beat loop does, while
// recording the PulseAudio sink's monitor, and prints how evenly and how late they sounded.
// Usage: audio_timing [clicks] [monitor source] [recording.wav]
// Needs a PulseAudio server whose default sink is the one the monitor listens to.

#include "Clock.h"
#include "audio/AudioOutput.h"
#include "audio/DirectX7.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <numeric>
#include <random>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Records the monitor through parec and ties the recording to the platform clock. The sink's
// sample clock need not run at exactly its nominal rate, so the milliseconds per frame are
// fitted to the arrival times of the data; data that arrives at time t with n frames received
// so far began no later than t - n * period, and the smallest such bound is the clock time of
// the recording's first frame.
class Recorder {
public:
    Recorder(const QString& source, int rate) : rate_(rate) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        const QByteArray device = ("--device=" + source).toLocal8Bit();
        const QByteArray rateArgument = "--rate=" + QByteArray::number(rate);
        const char* arguments[] = {"parec",
                                   device.constData(),
                                   "--raw",
                                   "--format=float32le",
                                   "--channels=1",
                                   rateArgument.constData(),
                                   "--latency-msec=2",
                                   nullptr};
        if (posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char**>(arguments), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        reader_ = std::thread([this, fd = pipeEnds[0]] { Read(fd); });
    }

    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGINT);
            waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable())
            reader_.join();
    }

    bool Started() const { return pid_ > 0; }
    // Clock time of recorded frame `frame`.
    double TimeOf(double frame) const { return origin_ + period_ * frame; }
    double Period() const { return period_; }
    const std::vector<float>& Samples() const { return samples_; }

private:
    void Read(int fd) {
        std::vector<char> bytes;
        char chunk[4096];
        for (;;) {
            const ssize_t got = read(fd, chunk, sizeof chunk);
            if (got <= 0)
                break;
            arrivals_.push_back(Now());
            bytes.insert(bytes.end(), chunk, chunk + got);
            received_.push_back(static_cast<double>(bytes.size() / sizeof(float)));
        }
        close(fd);
        FitClock();
        samples_.resize(bytes.size() / sizeof(float));
        std::copy_n(bytes.data(), samples_.size() * sizeof(float), reinterpret_cast<char*>(samples_.data()));
    }

    void FitClock() {
        // The first second holds parec's own start-up; leave it out.
        std::size_t from = 0;
        while (from < arrivals_.size() && arrivals_[from] < arrivals_.front() + 1000)
            ++from;
        const std::size_t count = arrivals_.size() - from;
        if (count < 2)
            return;
        double meanFrames = 0;
        double meanTime = 0;
        for (std::size_t i = from; i < arrivals_.size(); ++i) {
            meanFrames += received_[i] / static_cast<double>(count);
            meanTime += arrivals_[i] / static_cast<double>(count);
        }
        double covariance = 0;
        double variance = 0;
        for (std::size_t i = from; i < arrivals_.size(); ++i) {
            covariance += (received_[i] - meanFrames) * (arrivals_[i] - meanTime);
            variance += (received_[i] - meanFrames) * (received_[i] - meanFrames);
        }
        period_ = covariance / variance;
        for (std::size_t i = from; i < arrivals_.size(); ++i)
            origin_ = std::min(origin_, arrivals_[i] - received_[i] * period_);
    }

    int rate_;
    pid_t pid_ = 0;
    std::thread reader_;
    std::vector<double> arrivals_;
    std::vector<double> received_;
    double period_ = 0;
    double origin_ = std::numeric_limits<double>::infinity();
    std::vector<float> samples_;
};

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

void WriteRecording(const QString& path, const std::vector<float>& samples, int rate) {
    SF_INFO info{};
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    info.channels = 1;
    info.samplerate = rate;
    if (SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info)) {
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
    }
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
    Mixer& mixer = AudioOutput::Device()->Voices();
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
    std::mt19937 random(7);
    // The beat loop notices a beat up to a frame of drawing after the pendulum passed.
    std::uniform_real_distribution<double> noticed(0.0, 16.0);
    std::vector<double> moments;
    std::vector<double> requests;
    std::unique_ptr<DirectSoundBuffer> slot;
    const double first = Now() + 200;
    for (int i = 0; i < clicks; ++i) {
        const double moment = first + i * Interval;
        SleepUntil(moment + noticed(random));
        requests.push_back(Now());
        moments.push_back(moment);
        slot = ds->CreateSoundBufferFromFile(click, desc);
        if (!slot || !slot->Play(0, moment))
            std::printf("click %d could not be played\n", i);
    }
    SleepUntil(Now() + 1000);
    recorder.Stop();
    if (!recordingPath.isEmpty())
        WriteRecording(recordingPath, recorder.Samples(), rate);

    const std::vector<qint64> onsets = Onsets(recorder.Samples(), rate);
    std::printf(
        "device rate %d Hz (the sink runs at %.1f Hz of the steady clock), %d clicks asked for, %zu heard, "
        "fixed output latency %.1f ms\n",
        rate, 1000.0 / recorder.Period(), clicks, onsets.size(), Mixer::OutputLatency);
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
    std::vector<double> fromRequest;
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        const double heard = recorder.TimeOf(static_cast<double>(onsets[i]));
        fromMoment.push_back(heard - moments[i]);
        fromRequest.push_back(heard - requests[i]);
        if (i > 0)
            intervals.push_back(static_cast<double>(onsets[i] - onsets[i - 1]) * recorder.Period());
    }
    const Figures spacing = Describe(intervals);
    Print("interval between onsets", spacing);
    std::printf("%-34s %.4f ms\n", "max deviation from 500 ms", MaxDeviation(intervals));
    Print("beat moment to onset", Describe(fromMoment));
    Print("request (moment + 0..16 ms) to onset", Describe(fromRequest));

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
