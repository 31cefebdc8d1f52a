#pragma once

#include <QString>
#include <limits>
#include <sys/types.h>
#include <thread>
#include <vector>

// Records a PulseAudio source (a sink's monitor) through parec, one channel of floats, and ties
// the recording to the platform clock. The sink's sample clock need not run at exactly its
// nominal rate, and a busy machine delays the data by any amount, but never hands it over
// before it was recorded: data that arrives at time t with n frames received so far began no
// later than t - n * period. The clock of the recording is the line under all such points that
// runs closest to them.
class Recorder {
public:
    Recorder(const QString& source, int rate);

    // Ends the recording and fits its clock; call once, before reading the figures below.
    void Stop();

    bool Started() const { return pid_ > 0; }
    // Clock time of recorded frame `frame`.
    double TimeOf(double frame) const { return origin_ + period_ * frame; }
    // Clock milliseconds per recorded frame.
    double Period() const { return period_; }
    const std::vector<float>& Samples() const { return samples_; }
    // Writes the recording as a one-channel wave file of floats.
    void Save(const QString& path) const;

private:
    void Read(int fd);
    void FitClock();

    int rate_;
    pid_t pid_ = 0;
    std::thread reader_;
    std::vector<double> arrivals_;
    std::vector<double> received_;
    double period_ = 0;
    double origin_ = std::numeric_limits<double>::infinity();
    std::vector<float> samples_;
};
