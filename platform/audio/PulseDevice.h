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
struct pa_mainloop_api;
struct pa_time_event;
struct timeval;
struct pa_stream;
struct pa_timing_info;
struct pa_threaded_mainloop;

// The default output of the PulseAudio server (PipeWire serves it too). The server asks for
// sound when it has room; each time, the mixer renders that much and the stream says how long
// until it is heard, so the frames of the stream are tied to the clock by the server's own
// latency report. The buffer is long enough to ride out a busy machine; its delay is known,
// which is what a metronome needs.
//
// Once started the stream never waits for its buffer to fill again: when the program stalls
// longer than the buffer lasts, the server plays silence and its read position goes on, so the
// frames keep their moments. After any stall the server is first asked where the stream stands
// now. The frames it has played past are then not rendered at all: the mixer goes on from the
// first frame that still reaches the server in time, and every beat before it is left out
// whole. A stream heard off the line after its server stood still drops what it holds and is
// brought back onto it; only a suspended sink pauses the beats.
//
// At rest, once two seconds of silence have been written, the stream is corked: the sink goes
// idle and the server may suspend it, so the sound card can sleep. Wake uncorks it; its line
// then starts afresh from the first report after the server has seen it play again, and so
// does the line of a stream just opened.
//
// Connecting never waits for the server: the stream opens whenever the server answers, and a
// watcher thread counts frames on along the line last known while no stream plays, so that the
// beats keep their grid when the sound comes (or comes back). When the server goes away, or
// does not answer a connection in libpulse's time, the connection is closed, a line on stderr
// says so, and the watcher tries again a second after each failed try. A stream opened again
// plays silence until it first says when it is heard; then the mixer is brought onto the old
// line there.
class PulseDevice : public AudioDevice {
public:
    // UI thread only. Begins connecting for the program `name` (`icon`: its icon's name) and
    // waits no longer than it takes to learn whether a server takes the connection (Reached);
    // nullptr when libpulse cannot run.
    static std::unique_ptr<PulseDevice> Open(const QString& name, const QString& icon);

    // Any thread. Whether a server has taken a connection since the opening, or the opening
    // could not tell (a far server slow to answer): false only while every try so far was
    // refused at once, as where no server runs.
    bool Reached() const { return reached_.load(std::memory_order_acquire); }

    // UI thread only. Closes the stream and ends the threads.
    ~PulseDevice() override;

    Mixer& Voices() override { return mixer_; }
    double FrameAt(double moment) const override { return timing_.FrameAt(moment); }
    double MomentOf(double frame) const override { return timing_.MomentOf(frame); }
    qint64 Rendered() override { return timing_.Rendered(); }
    bool Known() override { return timing_.Known(); }
    bool SinkSuspended() const override { return sinkSuspended_.load(std::memory_order_relaxed); }
    void Wake() override;
    void Rest() override;
    void Close() override;

private:
    PulseDevice(QByteArray name, QByteArray icon);
    // Begins connecting to the server; the stream opens once it answers (ContextChanged).
    void Connect();
    // The loop's thread, with its lock held: opens the stream on the connection made.
    void OpenStream();
    // Closes the stream and the connection, if any.
    void Disconnect();
    // Any thread: the connection or its stream has failed; the watcher closes it.
    void Lose();
    // Any thread: a server has taken the connection.
    void Reach();
    // The watcher thread: counts frames on while no stream plays, and connects again a while
    // after a failure.
    void Watch();
    // The watcher thread: once clock time has reached `due`, moves the mixer on along the line
    // to the frame of now, unless a stream plays it, and sets `due` a step later.
    void CountOn(double& due);

    // The loop's thread, with its lock held.
    double ReportTiming(pa_stream* stream, bool playing);
    std::optional<double> Ahead(pa_stream* stream);
    void Fill(pa_stream* stream, size_t bytes);
    void Ask(pa_stream* stream);
    void Request(pa_stream* stream);
    void GoOn(pa_stream* stream, bool answered);
    bool Settle(pa_stream* stream);
    bool Drop(pa_stream* stream, const pa_timing_info& info, double ahead);
    void Rejoin(pa_stream* stream, const pa_timing_info& info, double ahead, bool realign);
    qint64 FramesPassed(const pa_timing_info& info, double ahead) const;
    bool Steady(pa_stream* stream);
    double Off(double heard) const;
    bool LeftTheLine(double heard) const;
    static void WriteSilence(pa_stream* stream, qint64 frames, qint64 back = 0);
    double Realign(pa_stream* stream, double heard);
    void UpdateTiming(pa_stream* stream);
    static void Write(pa_stream* stream, size_t bytes, void* device);
    static void Started(pa_stream* stream, void* device);
    static void RanDry(pa_stream* stream, void* device);
    static void Suspended(pa_stream* stream, void* device);
    static void Answered(pa_stream* stream, int success, void* device);
    static void Dropped(pa_stream* stream, int success, void* device);
    static void AskAgain(pa_mainloop_api* api, pa_time_event* event, const timeval* time, void* device);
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
    // The server said the stream ran dry; what it played past is left out once it says where
    // the stream stands.
    bool ranDry_ = false;
    // The stream was heard off the line after a stall and drops what it holds: nothing is written
    // until it has. Its read position then, and when the frame there is heard, by the answer the
    // drop was made on.
    bool dropped_ = false;
    qint64 droppedRead_ = 0;
    double droppedHeard_ = 0;
    // The sink was suspended or resumed since the stream was last settled: it stood still on
    // purpose, and the beats go on where they stood.
    bool suspended_ = false;
    // SinkSuspended(): the server's last notice said the stream's sink is suspended.
    std::atomic<bool> sinkSuspended_{false};
    // Where the stream stands has been asked, and nothing is written until the answer.
    bool asking_ = false;
    // Clock time of the server's last request.
    double lastWrite_ = 0;
    // Clock time at which the asking under way began; when its last answer said the next frame
    // written is heard and where the stream's read position stood, and the next question when
    // it waits.
    double askedAt_ = 0;
    std::optional<double> answered_;
    std::optional<qint64> answeredRead_;
    pa_time_event* askAgain_ = nullptr;
    // When the last answer came, and how long before the last one that showed a move the read
    // position moved.
    double answeredAt_ = 0;
    double moveLag_ = 0;

    // Reached(); set with watch_ held, so that the opening can wait for it.
    std::atomic<bool> reached_{false};
    // The watcher's state, guarded by watch_: the connection has failed, the stream is ready to
    // play, the device closes.
    std::mutex watch_;
    std::condition_variable wake_;
    bool lost_ = false;
    bool playing_ = false;
    bool stopping_ = false;
    std::thread watcher_;
};
