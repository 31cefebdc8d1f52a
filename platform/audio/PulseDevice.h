#pragma once

#include "audio/AudioDevice.h"
#include "audio/StreamTiming.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

// The default output of the PulseAudio server (PipeWire serves it too). The server asks for
// sound when it has room; each time, the mixer renders that much and the stream says how long
// until it is heard, so the frames of the stream are tied to the clock by the server's own
// latency report. The buffer is long enough to ride out a busy machine; its delay is known,
// which is what a metronome needs.
//
// Once started the stream never waits for its buffer to fill again: when the program stalls
// longer than the buffer lasts, the server plays silence and its read position goes on, so the
// frames keep their moments. The frames it has played past are then not rendered at all: the
// mixer goes on from the first frame that still reaches the server in time, and every beat
// before it is left out whole.
//
// At rest, once two seconds of silence have been written, the stream is corked: the sink goes
// idle and the server may suspend it, so the sound card can sleep. Wake uncorks it; its line
// then starts afresh from the first report after the server has seen it play again, and so
// does the line of a stream just opened.
//
// When the server goes away the stream is closed, a line on stderr says so, and a watcher
// thread tries to open it again about once a second, meanwhile counting frames on along the
// line last known. The stream opened again plays silence until it first says when it is heard;
// then the mixer is brought onto the old line there, so that the beats keep their grid.
class PulseDevice : public AudioDevice {
public:
    // UI thread only. Opens the stream for the program `name` (`icon`: its icon's name);
    // nullptr when no server answers.
    static std::unique_ptr<PulseDevice> Open(const QString& name, const QString& icon);

    // UI thread only. Closes the stream and ends the threads.
    ~PulseDevice() override;

    Mixer& Voices() override { return mixer_; }
    double FrameAt(double moment) const override { return timing_.FrameAt(moment); }
    double MomentOf(double frame) const override { return timing_.MomentOf(frame); }
    qint64 Rendered() override { return timing_.Rendered(); }
    bool Known() override { return timing_.Known(); }
    void Wake() override;
    void Rest() override;
    void Close() override;

private:
    PulseDevice(QByteArray name, QByteArray icon);
    // Connects to the server and opens the stream; false when that fails.
    bool Connect();
    // Closes the stream and the connection, if any.
    void Disconnect();
    // The watcher thread: reopens a lost stream, and counts frames on while there is none.
    void Watch();

    // The loop's thread, with its lock held.
    double ReportTiming(pa_stream* stream, bool playing);
    std::optional<double> Ahead(pa_stream* stream);
    qint64 FramesPassed(pa_stream* stream, size_t bytes);
    static void WriteSilence(pa_stream* stream, qint64 frames);
    double Realign(pa_stream* stream, double heard);
    void UpdateTiming(pa_stream* stream);
    static void Write(pa_stream* stream, size_t bytes, void* device);
    static void Started(pa_stream* stream, void* device);
    static void RanDry(pa_stream* stream, void* device);
    static void ContextChanged(pa_context* context, void* device);
    static void StreamChanged(pa_stream* stream, void* device);
    static void TimingUpdated(pa_stream* stream, int success, void* device);

    const QByteArray name_;
    const QByteArray icon_;
    Mixer mixer_;
    StreamTiming timing_;
    pa_threaded_mainloop* loop_ = nullptr;
    // Guarded by the loop's lock.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    double nextTimingUpdate_ = 0;
    bool realTime_ = false;
    // No sound is wanted; the stream stops once idleFrames_ of silence have been written.
    bool restWanted_ = true;
    qint64 idleFrames_ = 0;
    bool corked_ = false;
    // The stream was opened again after a loss and has not been brought onto the line yet.
    bool realign_ = false;
    // The server said the stream ran dry; the next write leaves out what it played past.
    bool ranDry_ = false;

    std::mutex watch_;
    std::condition_variable wake_;
    bool lost_ = false;
    bool stopping_ = false;
    std::thread watcher_;
};
