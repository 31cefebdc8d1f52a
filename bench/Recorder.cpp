#include "Recorder.h"

#include "Clock.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <sched.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// The command that writes `source` to its standard output as one channel of floats at `rate`,
// handing each piece over as soon as it has it.
std::vector<QByteArray> Command(Recorder::Program program, const QString& source, int rate) {
    const QByteArray rateNumber = QByteArray::number(rate);
    if (program == Recorder::Program::Parec)
        return {"parec",           "--device=" + source.toLocal8Bit(),
                "--raw",           "--format=float32le",
                "--channels=1",    "--rate=" + rateNumber,
                "--latency-msec=2"};
    // pw-record writes bare frames to "-" through the buffer of its standard output, which
    // stdbuf turns off. It asks for the graph's default quantum, 1024 frames of its 48 kHz, the
    // one a desktop mostly runs at: at the 256 frames that parec's 2 ms would set, pw-record lost
    // a cycle now and then, and every frame after it moved 5.3 ms, which tilted the clocks of the
    // stall rows. A sink's monitor is the sink itself, recorded as a capture stream.
    const QString monitorSuffix = QStringLiteral(".monitor");
    const bool monitor = source.endsWith(monitorSuffix);
    const QByteArray latency = QByteArray::number(static_cast<int>(std::ceil(rate * 1024.0 / 48000)));
    const QByteArray target = (monitor ? source.chopped(monitorSuffix.size()) : source).toLocal8Bit();
    std::vector<QByteArray> command = {"stdbuf",
                                       "-o0",
                                       "pw-record",
                                       "--target=" + target,
                                       "--format=f32",
                                       "--channels=1",
                                       "--rate=" + rateNumber,
                                       "--latency=" + latency};
    if (monitor)
        command.push_back("--properties=stream.capture.sink=true");
    command.push_back("-");
    return command;
}
} // namespace

Recorder::Recorder(const QString& source, int rate, Program program) : rate_(rate) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::vector<QByteArray> command = Command(program, source, rate);
    std::vector<char*> arguments;
    for (const QByteArray& argument : command)
        arguments.push_back(const_cast<char*>(argument.constData()));
    arguments.push_back(nullptr);
    // pw-record hands the frames over in its main thread, which the graph does not wait for: a
    // cycle that thread comes to too late is lost to the recording, and every frame after it
    // moves a quantum earlier. Where that is allowed, it runs in real time, ahead of every
    // thread that does not and behind PipeWire's own.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (program == Program::PwRecord) {
        sched_param priority{};
        priority.sched_priority = 20;
        posix_spawnattr_setschedpolicy(&attributes, SCHED_FIFO);
        posix_spawnattr_setschedparam(&attributes, &priority);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSCHEDULER);
    }
    if (posix_spawnp(&pid_, arguments.front(), &actions, &attributes, arguments.data(), environ) != 0 &&
        posix_spawnp(&pid_, arguments.front(), &actions, nullptr, arguments.data(), environ) != 0)
        pid_ = 0;
    posix_spawnattr_destroy(&attributes);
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

double Recorder::TimeOf(double frame) const {
    if (pieces_.empty())
        return std::numeric_limits<double>::infinity();
    auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), frame,
                                  [](double f, const Piece& p) { return f < p.from; });
    if (piece != pieces_.begin())
        --piece;
    return piece->origin + piece->period * frame;
}

void Recorder::FitClock() {
    // A gap in the arrivals begins a piece; the first second holds the recording program's own
    // start-up, so the first piece leaves it out. A later piece leaves out its first 50 ms: once
    // PipeWire's graph goes on after standing still, it hands over at once what its sink renders
    // of the missed time, a cycle more than the time allows, and the line under that would tilt
    // the whole piece.
    std::size_t begin = 0;
    for (std::size_t i = 1; i <= arrivals_.size(); ++i) {
        if (i < arrivals_.size() && arrivals_[i] - arrivals_[i - 1] <= GapMs)
            continue;
        Piece piece = FitPiece(begin, i, pieces_.empty() ? 1000 : 50);
        if (piece.period > 0) {
            piece.from = pieces_.empty() ? 0 : received_[begin - 1];
            pieces_.push_back(piece);
        }
        begin = i;
    }
}

Recorder::Piece Recorder::FitPiece(std::size_t from, std::size_t to, double skipMs) const {
    const double start = arrivals_[from];
    while (from < to && arrivals_[from] < start + skipMs)
        ++from;
    if (to - from < 2)
        return {};
    // Data never arrives before it was recorded, but a busy machine delays it by any amount:
    // the clock is the line under all arrivals that runs closest to them. Their mean height
    // above the highest line under them of a given slope is convex in the slope, so a golden
    // section search finds it; the slope lies within a few parts per thousand of the rate.
    const auto lowest = [this, from, to](double period) {
        double origin = std::numeric_limits<double>::infinity();
        for (std::size_t i = from; i < to; ++i)
            origin = std::min(origin, arrivals_[i] - received_[i] * period);
        return origin;
    };
    const auto gap = [this, from, to, &lowest](double period) {
        const double origin = lowest(period);
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += arrivals_[i] - received_[i] * period - origin;
        return sum;
    };
    const double nominal = 1000.0 / rate_;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double low = nominal * 0.995;
    double high = nominal * 1.005;
    for (int step = 0; step < 100 && high - low > nominal * 1e-9; ++step) {
        const double left = high - golden * (high - low);
        const double right = low + golden * (high - low);
        if (gap(left) < gap(right))
            high = right;
        else
            low = left;
    }
    Piece piece;
    piece.period = (low + high) / 2;
    piece.origin = lowest(piece.period);
    return piece;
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
