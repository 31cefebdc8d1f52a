#include "Recorder.h"

#include "Clock.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

Recorder::Recorder(const QString& source, int rate) : rate_(rate) {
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

void Recorder::Stop() {
    if (pid_ > 0) {
        kill(pid_, SIGINT);
        waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable())
        reader_.join();
}

void Recorder::Read(int fd) {
    std::vector<char> bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            break;
        arrivals_.push_back(PlatformClock::Current().Now());
        bytes.insert(bytes.end(), chunk, chunk + got);
        received_.push_back(static_cast<double>(bytes.size() / sizeof(float)));
    }
    close(fd);
    FitClock();
    samples_.resize(bytes.size() / sizeof(float));
    std::copy_n(bytes.data(), samples_.size() * sizeof(float), reinterpret_cast<char*>(samples_.data()));
}

void Recorder::FitClock() {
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

void Recorder::Save(const QString& path) const {
    SF_INFO info{};
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    info.channels = 1;
    info.samplerate = rate_;
    if (SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info)) {
        sf_writef_float(file, samples_.data(), static_cast<sf_count_t>(samples_.size()));
        sf_close(file);
    }
}
