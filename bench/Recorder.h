#pragma once

#include <QString>
#include <sys/types.h>
#include <thread>
#include <vector>

// Records a sink's monitor, one channel of floats, and ties the recording to the platform clock.
// parec records it through the PulseAudio server (PipeWire's pipewire-pulse as well); pw-record
// is a client of PipeWire's graph itself, so it goes on recording while pipewire-pulse stands
// still. The sink's sample clock need not run at exactly its nominal rate, and a busy machine
// delays the data by any amount, but never hands it over before it was recorded: data that
// arrives at time t with n frames received so far began no later than t - n * period. The clock
// of the recording is the line under all such points that runs closest to them.
// A stopped sound server hands over nothing for a while, and its recording need not hold the
// time it was stopped (PipeWire's null sink renders some of the missed time at once as it goes
// on, 0.1 to 0.4 s of a stall of 0.4 or 2 s here; PulseAudio's renders all of it). Where no
// data arrived for longer than GapMs the recording's clock is fitted anew: a piece of its own,
// so that frames before and after the gap compare on the platform clock.
class Recorder {
public:
    // A stretch of the recording with a clock of its own, from frame `from` on.
    struct Piece {
        double from = 0;
        double origin = 0;
        double period = 0;
    };
    // The program that records.
    enum class Program { Parec, PwRecord };
    static constexpr double GapMs = 250;

    // `source` is named as the PulseAudio server names it: a sink's monitor is "SINK.monitor".
    Recorder(const QString& source, int rate, Program program = Program::Parec);

    // Ends the recording and fits its clock; call once, before reading the figures below.
    void Stop();

    bool Started() const { return pid_ > 0; }
    // Clock time of recorded frame `frame`.
    double TimeOf(double frame) const;
    // Clock milliseconds per recorded frame, in the first piece.
    double Period() const { return pieces_.empty() ? 0 : pieces_.front().period; }
    // The pieces of the recording's clock, in order; more than one after a gap in the data.
    const std::vector<Piece>& Pieces() const { return pieces_; }
    const std::vector<float>& Samples() const { return samples_; }
    // Writes the recording as a one-channel wave file of floats.
    void Save(const QString& path) const;

private:
    void Read(int fd);
    void FitClock();
    // The piece of the arrivals from `from` to `to`; the first `skipMs` of them are left out.
    Piece FitPiece(std::size_t from, std::size_t to, double skipMs) const;

    int rate_;
    pid_t pid_ = 0;
    std::thread reader_;
    std::vector<double> arrivals_;
    std::vector<double> received_;
    std::vector<Piece> pieces_;
    std::vector<float> samples_;
};
