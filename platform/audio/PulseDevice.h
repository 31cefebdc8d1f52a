#pragma once

#include "audio/AudioDevice.h"
#include "audio/StreamTiming.h"

#include <QString>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

struct pa_simple;

// The default output of the PulseAudio server (PipeWire serves it too), fed by a thread of its
// own. After every block it asks the server how long until the block is heard, so the frames
// of the stream are tied to the clock by the server's own latency report. The buffer is long
// enough to ride out a busy machine; its delay is known, which is what a metronome needs.
//
// When the server goes away the stream is closed, a line on stderr says so, and the thread
// tries to open it again about once a second, meanwhile counting frames on with the clock so
// that the beats keep their places when the sound comes back.
class PulseDevice : public AudioDevice {
public:
    // UI thread only. Opens the stream for the program `name` (`icon`: its icon's name) and
    // starts its thread; nullptr when no server answers.
    static std::unique_ptr<PulseDevice> Open(const QString& name, const QString& icon);

    // UI thread only. Ends the thread and closes the stream.
    ~PulseDevice() override;

    Mixer& Voices() override { return mixer_; }
    double FrameAt(double moment) const override { return timing_.FrameAt(moment); }
    double MomentOf(double frame) const override { return timing_.MomentOf(frame); }
    qint64 Rendered() const override { return timing_.Rendered(); }

private:
    explicit PulseDevice(QByteArray name);
    void Run();
    // Stream thread. Renders the next block and hands it to the server; false when the
    // server is gone.
    bool WriteBlock(float* block);
    // Stream thread. Renders the next block into nothing, at the clock's pace.
    void SkipBlock(float* block, double& due);
    static pa_simple* Connect(const QByteArray& name);

    const QByteArray name_;
    Mixer mixer_;
    StreamTiming timing_;
    // Stream thread only, once it has started.
    pa_simple* stream_ = nullptr;
    // Whether the stream thread could open the stream.
    std::promise<bool> opened_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
