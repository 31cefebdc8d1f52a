#pragma once

#include "audio/AudioDevice.h"
#include "audio/StreamTiming.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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
// At rest, once two seconds of silence have been written, the stream is corked: the sink goes
// idle and the server may suspend it, so the sound card can sleep. Wake uncorks it; its line
// then starts afresh from the first report after the server has seen it play again, and so
// does the line of a stream just opened.
//
// When the server goes away the stream is closed, a line on stderr says so, and a watcher
// thread tries to open it again about once a second, meanwhile counting frames on with the
// clock so that the beats keep their places when the sound comes back.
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
    qint64 Rendered() const override { return timing_.Rendered(); }
    bool Known() const override { return timing_.Known(); }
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
    double ReportTiming(pa_stream* stream);
    void UpdateTiming(pa_stream* stream);
    static void Write(pa_stream* stream, size_t bytes, void* device);
    static void Started(pa_stream* stream, void* device);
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
    // The server has said, since the stream was opened or last started again, that it plays;
    // until then the latency it reports rests on where the stream stood still.
    bool timingFresh_ = false;

    std::mutex watch_;
    std::condition_variable wake_;
    bool lost_ = false;
    bool stopping_ = false;
    std::thread watcher_;
};
