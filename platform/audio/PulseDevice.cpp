#include "audio/PulseDevice.h"

#include "Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>
#include <utility>

namespace {
constexpr int Rate = 48000;
constexpr quint32 BytesPerFrame = 2 * sizeof(float);
// The server asks for sound 40 ms at a time: 25 wake-ups a second. Beats are placed to the
// frame whatever the piece; only the processor notices the difference.
constexpr int RequestFrames = Rate / 25;
// How much the server holds ahead of the speaker: long enough to ride out a busy machine. The
// first beat of a run still comes one interval after START where that is ahead of what has
// been written, else on the earliest frame that can still be rendered (BeatScheduler).
constexpr int BufferMilliseconds = 160;
constexpr int BufferFrames = Rate * BufferMilliseconds / 1000;
constexpr double TimingUpdateMilliseconds = 250;
// The server asks for a request block every 40 ms while the stream plays; a longer pause means
// that the program or the server stood still meanwhile.
constexpr double RequestPauseMilliseconds = 100;
// After a stall, a stream heard this far off the line has left it: the sink stood still, or
// made up only part of the time it missed. PipeWire's answers just after its stream ran dry are
// a few milliseconds off what it plays.
constexpr double OffTheLineMilliseconds = 20;
// Two answers of the server this close on when the next frame is heard agree, and so do an
// answer and the line. It is asked again this often, for up to AskingMilliseconds, for an
// answer that can be taken: an answer just after a move of the read position is late by up to
// the time since the answer before (about 1.1 ms here, the loop's timer waking in whole
// milliseconds, and a round trip to the server of 0.1 to 0.2 ms), and the move is placed half
// way, so a stream brought back onto the line lands up to half that off it.
constexpr double SteadyMilliseconds = 5;
constexpr pa_usec_t AskAgainMicroseconds = 250;
constexpr double AskingMilliseconds = 200;
// A frame reaches the server at least this long before the sink takes it up; after the stream
// ran dry, the frames before that are left out.
constexpr double WriteAheadMilliseconds = 10;
constexpr auto RetryPeriod = std::chrono::seconds(1);
// How long the opening waits to learn whether a server takes the connection. A local server
// takes it at once, even one that is stopped; a far one may take longer, and then counts as
// there, so that no other path leads to it meanwhile.
constexpr auto ReachWait = std::chrono::milliseconds(250);
// At rest the stream stops once it has written this much silence after the last sound: longer
// than any sink holds, so that no sound is left in the buffer to be heard at the next start.
constexpr qint64 RestAfterFrames = 2 * Rate;
// While no server listens, the frames are counted on along the line this often.
constexpr double SkipMilliseconds = 100;

double Now() {
    return PlatformClock::Current().Now();
}

// How long `bytes` of the stream play.
double Milliseconds(int64_t bytes) {
    return static_cast<double>(bytes) / BytesPerFrame * 1000.0 / Rate;
}

// Writes `frames` frames to the stream in the buffers libpulse lends, each filled by
// `fill(data, count)`, from `back` frames before its write position on; false when libpulse
// lends none.
template <typename Fill> bool WriteFrames(pa_stream* stream, qint64 frames, Fill fill, qint64 back = 0) {
    auto bytes = static_cast<size_t>(frames) * BytesPerFrame;
    auto offset = -static_cast<int64_t>(back * BytesPerFrame);
    while (bytes > 0) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return false;
        size = std::min(size - size % BytesPerFrame, bytes);
        if (size == 0)
            return false;
        fill(static_cast<float*>(data), static_cast<int>(size / BytesPerFrame));
        pa_stream_write(stream, data, size, nullptr, std::exchange(offset, 0), PA_SEEK_RELATIVE);
        bytes -= size;
    }
    return true;
}

// Asks for real-time scheduling where the system grants it; an ordinary thread does too, since
// the server holds more than a busy machine ever keeps it waiting.
void PreferRealTime() {
    sched_param parameter{};
    parameter.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameter);
}
} // namespace

std::unique_ptr<PulseDevice> PulseDevice::Open(const QString& name, const QString& icon) {
    std::unique_ptr<PulseDevice> device(new PulseDevice(name.toUtf8(), icon.toUtf8()));
    if (!device->loop_)
        return nullptr;
    device->Connect();
    {
        std::unique_lock lock(device->watch_);
        if (!device->wake_.wait_for(lock, ReachWait, [&] { return device->Reached() || device->lost_; }))
            device->reached_.store(true, std::memory_order_release);
    }
    device->watcher_ = std::thread([raw = device.get()] { raw->Watch(); });
    return device;
}

PulseDevice::PulseDevice(QByteArray name, QByteArray icon)
    : name_(std::move(name)), icon_(std::move(icon)), mixer_(Rate), timing_(Rate),
      loop_(pa_threaded_mainloop_new()) {
    if (loop_ && pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

PulseDevice::~PulseDevice() {
    Close();
}

void PulseDevice::Close() {
    {
        std::lock_guard lock(watch_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable())
        watcher_.join();
    if (!loop_)
        return;
    Disconnect();
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void PulseDevice::Wake() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    restWanted_ = false;
    idleFrames_ = 0;
    if (stream_ && corked_) {
        corked_ = false;
        // The stream stood still: the silence it held is dropped, so that it starts as a new
        // one, and its line starts afresh once the server has seen it play again (Started).
        timing_.Restart();
        realign_ = false;
        if (pa_operation* flush = pa_stream_flush(stream_, nullptr, nullptr))
            pa_operation_unref(flush);
        if (pa_operation* uncork = pa_stream_cork(stream_, 0, nullptr, nullptr))
            pa_operation_unref(uncork);
    }
    pa_threaded_mainloop_unlock(loop_);
}

void PulseDevice::Rest() {
    if (!loop_)
        return;
    pa_threaded_mainloop_lock(loop_);
    restWanted_ = true;
    pa_threaded_mainloop_unlock(loop_);
}

void PulseDevice::Connect() {
    pa_threaded_mainloop_lock(loop_);
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, name_.constData());
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    if (!icon_.isEmpty())
        pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, icon_.constData());
    context_ =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), name_.constData(), properties);
    pa_proplist_free(properties);
    if (!context_) {
        Lose();
    } else {
        pa_context_set_state_callback(context_, &PulseDevice::ContextChanged, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            Lose();
    }
    pa_threaded_mainloop_unlock(loop_);
}

void PulseDevice::OpenStream() {
    // A new stream: it is known once it reports playing, with its own latency; a stream opened
    // again after a loss is first brought onto the line the beats keep (Realign).
    timing_.Restart();
    corked_ = false;
    ranDry_ = false;
    dropped_ = false;
    suspended_ = false;
    sinkSuspended_ = false;
    asking_ = false;
    answered_.reset();
    answeredRead_.reset();
    idleFrames_ = 0;
    nextTimingUpdate_ = 0;
    pa_sample_spec frames{};
    frames.format = PA_SAMPLE_FLOAT32LE;
    frames.rate = Rate;
    frames.channels = 2;
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<quint32>(-1);
    buffer.tlength = static_cast<quint32>(BufferFrames) * BytesPerFrame;
    // Once started the stream never waits to fill up again: when it runs dry the server plays
    // silence and its read position goes on, so every frame keeps its moment.
    buffer.prebuf = 0;
    buffer.minreq = static_cast<quint32>(RequestFrames) * BytesPerFrame;
    buffer.fragsize = static_cast<quint32>(-1);
    stream_ = pa_stream_new(context_, "Beats", &frames, nullptr);
    if (!stream_) {
        Lose();
        return;
    }
    pa_stream_set_state_callback(stream_, &PulseDevice::StreamChanged, this);
    pa_stream_set_write_callback(stream_, &PulseDevice::Write, this);
    pa_stream_set_started_callback(stream_, &PulseDevice::Started, this);
    pa_stream_set_underflow_callback(stream_, &PulseDevice::RanDry, this);
    pa_stream_set_suspended_callback(stream_, &PulseDevice::Suspended, this);
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0)
        Lose();
}

void PulseDevice::Disconnect() {
    pa_threaded_mainloop_lock(loop_);
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_started_callback(stream_, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa_stream_set_suspended_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (askAgain_) {
        pa_threaded_mainloop_get_api(loop_)->time_free(askAgain_);
        askAgain_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
}

// The loop's thread, with its lock held: the server has room for `bytes` more. After a pause
// in its requests, or once the stream ran dry, the last timing report may say where the stream
// stood before it: the server is asked where it stands now, and its answer writes (Answered).
void PulseDevice::Write(pa_stream* stream, size_t bytes, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    if (!self->realTime_) {
        PreferRealTime();
        self->realTime_ = true;
    }
    const double now = Now();
    const bool paused = now - std::exchange(self->lastWrite_, now) > RequestPauseMilliseconds;
    // A server that asks for more than the buffer and a request block has played past what it
    // held; its notice may come after the request.
    if (bytes > static_cast<size_t>(BufferFrames + RequestFrames) * BytesPerFrame)
        self->ranDry_ = true;
    const bool onTheLine = self->timing_.Known() && !self->realign_ && !self->corked_;
    if (onTheLine && (paused || self->ranDry_ || self->asking_)) {
        self->Ask(stream);
        return;
    }
    self->Fill(stream, bytes);
}

// The loop's thread, with its lock held: `bytes` go to the stream, rendered by the mixer, or
// silence while a stream opened again is not yet on the line.
void PulseDevice::Fill(pa_stream* stream, size_t bytes) {
    if (realign_) {
        // The stream opened again plays silence until it says when it is heard; the frames
        // meanwhile go on along the line.
        mixer_.SkipTo(std::llround(timing_.FrameAt(Now())));
        WriteSilence(stream, static_cast<qint64>(bytes / BytesPerFrame));
        bytes = 0;
    }
    const bool written =
        WriteFrames(stream, static_cast<qint64>(bytes / BytesPerFrame), [this](float* data, int frames) {
            mixer_.Render(data, frames);
            idleFrames_ = restWanted_ && mixer_.Idle() ? idleFrames_ + frames : 0;
        });
    if (!written)
        return;
    const double now = ReportTiming(stream, timing_.Known());
    // While the stream has not been seen playing, the server is asked after every block.
    if (!timing_.Known() || now >= nextTimingUpdate_) {
        nextTimingUpdate_ = now + TimingUpdateMilliseconds;
        UpdateTiming(stream);
    }
    // Nothing has sounded for long and nothing is wanted: the stream stops, the sink goes idle
    // and the server may suspend it.
    if (!corked_ && idleFrames_ >= RestAfterFrames) {
        corked_ = true;
        if (pa_operation* cork = pa_stream_cork(stream, 1, nullptr, nullptr))
            pa_operation_unref(cork);
    }
}

// The loop's thread, with its lock held: asks the server where the stream stands, unless that
// is under way; GoOn writes once it is known.
void PulseDevice::Ask(pa_stream* stream) {
    if (asking_)
        return;
    asking_ = true;
    askedAt_ = Now();
    Request(stream);
}

// The loop's thread, with its lock held: one question to the server. Where it cannot be asked,
// the stream goes on as it is.
void PulseDevice::Request(pa_stream* stream) {
    if (pa_operation* update = pa_stream_update_timing_info(stream, &PulseDevice::Answered, this)) {
        pa_operation_unref(update);
        return;
    }
    GoOn(stream, false);
}

// The loop's thread, with its lock held: the server has said where the stream stands now. Until
// an answer can be taken (Steady), it is asked again a little later.
void PulseDevice::Answered(pa_stream* stream, int success, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    if (success && !self->Steady(stream) && Now() - self->askedAt_ < AskingMilliseconds) {
        self->askAgain_ = pa_context_rttime_new(self->context_, pa_rtclock_now() + AskAgainMicroseconds,
                                                &PulseDevice::AskAgain, self);
        if (self->askAgain_)
            return;
    }
    self->GoOn(stream, success);
}

void PulseDevice::AskAgain(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    api->time_free(event);
    self->askAgain_ = nullptr;
    if (self->stream_)
        self->Request(self->stream_);
}

// The loop's thread, with its lock held: the asking is over. What the stall cost is settled from
// the last answer, if there is one, and what the server has room for is written.
void PulseDevice::GoOn(pa_stream* stream, bool answered) {
    asking_ = false;
    answered_.reset();
    answeredRead_.reset();
    lastWrite_ = Now();
    if (answered && !Settle(stream))
        return;
    ranDry_ = false;
    suspended_ = false;
    const size_t bytes = pa_stream_writable_size(stream);
    if (bytes != static_cast<size_t>(-1))
        Fill(stream, bytes);
}

// The loop's thread, with its lock held, on an answer of the server: whether it can be taken.
// A server may move the stream's read position a period at a time (PipeWire's 20 ms and more)
// and answer with it unchanged in between, so only an answer just after a move says where the
// stream is. Where that is off the line, the answer after the next move must agree with it:
// after the server stood still, its sink may take a while to play again, or make up the time it
// missed in bursts, and the answers meanwhile say nothing lasting. Two answers agree only where
// the read position has moved on with the clock between them, at the sink's own pace, so that
// the server has counted every frame its sink read before the stream drops what it holds; the
// first answer of the asking counts too, so that a sink that just goes on after a stall is taken
// at its first move. An answer comes up to an asking period after the move it shows: the move is
// taken to lie half way since the answer before.
bool PulseDevice::Steady(pa_stream* stream) {
    const double now = Now();
    const double before = std::exchange(answeredAt_, now);
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    const std::optional<double> ahead = Ahead(stream);
    if (!info || !ahead || answeredRead_ == info->read_index)
        return false;
    const bool moved = answeredRead_.has_value();
    answeredRead_ = info->read_index;
    // The read position moved between the answer before and this one, most likely half way.
    moveLag_ = moved ? (now - before) / 2 : 0;
    const double heard = now + *ahead - moveLag_;
    const bool agreed = answered_ && std::fabs(heard - *answered_) <= SteadyMilliseconds;
    answered_ = heard;
    return moved && (agreed || std::fabs(Off(heard)) <= SteadyMilliseconds);
}

// The loop's thread, with its lock held, on a timing report just taken. A stream that ran dry
// goes on from the first frame that still reaches the sink in time. Then, where the stream is
// heard off the line and its sink was not suspended, the server stood still meanwhile and its
// sink has not made up all the time it missed (PipeWire's, or a sound card's): what the stream
// holds is dropped (false: nothing is written until the server has), and the mixer is brought
// back onto the line (Rejoin), so the beats keep their grid.
bool PulseDevice::Settle(pa_stream* stream) {
    if (realign_ || !timing_.Known() || corked_)
        return true;
    std::optional<double> ahead = Ahead(stream);
    if (!ahead)
        return true;
    // The answer taken came a little after the move it shows (Steady).
    *ahead -= std::exchange(moveLag_, 0);
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    const bool offTheLine = LeftTheLine(Now() + *ahead);
    if (offTheLine && !dropped_ && Drop(stream, *info, *ahead))
        return false;
    // Where the stream could not drop what it holds, that was meant for moments that have
    // passed: it becomes silence.
    const bool realign = std::exchange(dropped_, false) || offTheLine;
    const qint64 held = realign ? (info->write_index - info->read_index) / BytesPerFrame : 0;
    if (held > 0)
        WriteSilence(stream, held, held);
    Rejoin(stream, *info, *ahead, realign);
    return true;
}

// The loop's thread, with its lock held: the next frame written is heard `ahead` milliseconds
// from now, by the timing report `info`. The frames the stream has played past, or will have
// before they reach the sink, are written as silence and not rendered; with `realign`, the
// mixer goes on from the frame the line places on the next frame heard.
void PulseDevice::Rejoin(pa_stream* stream, const pa_timing_info& info, double ahead, bool realign) {
    const qint64 passed = FramesPassed(info, ahead);
    if (passed > 0) {
        mixer_.SkipTo(mixer_.Rendered() + passed);
        WriteSilence(stream, passed);
    }
    if (realign)
        Realign(stream, Now() + ahead + static_cast<double>(passed) * 1000.0 / Rate);
}

// The loop's thread, with its lock held, on the answer `info` that puts the next frame written
// `ahead` milliseconds from now: the stream drops what it holds, and once it has, it is written
// again from its read position (Dropped). False where the server cannot be asked to.
//
// After its graph stood still, PipeWire's PulseAudio server (0.3.65) may lose count of what its
// sink read while making up the time missed: its ring buffer is then read further on than the
// indices it reports, every frame written lands behind what the sink reads, and the stream stays
// silent for good. Dropping sets its write position to its own read position, so the two agree
// again; on PulseAudio it only drops what was meant for moments that have passed.
bool PulseDevice::Drop(pa_stream* stream, const pa_timing_info& info, double ahead) {
    if (pa_stream_get_state(stream) != PA_STREAM_READY)
        return false;
    // Where the read position stands, and when the frame there is heard; `info` is libpulse's
    // own, which moves its write index on with every write.
    droppedRead_ = info.read_index;
    droppedHeard_ = Now() + ahead - Milliseconds(info.write_index - info.read_index);
    // What the server asked for while it was asked where the stream stands goes first, as
    // silence, and is dropped with the rest. A server counts what it asked for as on its way and
    // asks for no more until it has come; after a stall PipeWire's asks for every period its sink
    // made up, more than a second of frames after a stop of 2 s, and written after the drop they
    // would put every change and STOP out of reach of the beats for as long.
    const size_t asked = pa_stream_writable_size(stream);
    if (asked != static_cast<size_t>(-1))
        WriteSilence(stream, static_cast<qint64>(asked / BytesPerFrame));
    pa_operation* flush = pa_stream_flush(stream, &PulseDevice::Dropped, this);
    if (!flush)
        return false;
    pa_operation_unref(flush);
    dropped_ = true;
    asking_ = true;
    // The stream is empty: its next frame is written at the earliest frame that still reaches
    // the sink in time, as after running dry.
    ranDry_ = true;
    return true;
}

// The loop's thread, with its lock held: the stream has dropped what it held, and its next frame
// is written where its read position stood when the server did so. The answer libpulse asked
// for just before says where that was; it is heard when the answer the drop was made on placed
// that frame. Where the server could not drop, it is asked again where the stream stands, and
// what it holds becomes silence (Settle).
void PulseDevice::Dropped(pa_stream* stream, int success, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    if (self->stream_ != stream)
        return;
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (!success || !info) {
        self->askedAt_ = Now();
        self->Request(stream);
        return;
    }
    double heard = self->droppedHeard_;
    if (!info->read_index_corrupt)
        heard += Milliseconds(info->read_index - self->droppedRead_);
    self->dropped_ = false;
    self->Rejoin(stream, *info, heard - Now(), true);
    self->GoOn(stream, false);
}

// The loop's thread, with its lock held: when the last frame written is heard, from the
// server's latency report when the stream is `playing` (its report can be trusted) and the
// report says so too. A report given while the stream was not playing holds its read position
// still, and every frame written since would seem to be heard later (PipeWire's, in the moments
// after the stream dropped what it held, before its sink read from it again). Returns the
// clock time of the report.
double PulseDevice::ReportTiming(pa_stream* stream, bool playing) {
    const double now = Now();
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    const std::optional<double> ahead = playing && info && info->playing ? Ahead(stream) : std::nullopt;
    if (ahead) {
        double heard = now + *ahead;
        if (realign_)
            heard = Realign(stream, heard);
        timing_.Report(mixer_.Rendered(), heard);
    } else {
        timing_.Advance(mixer_.Rendered());
    }
    return now;
}

// The loop's thread, with its lock held: milliseconds from now until the next frame written is
// heard, negative when the stream has run dry and its read position has passed what was
// written: the write index against the read index of the server's last timing report, moved on
// by the time since while the stream plays, less the sink's latency. Not from libpulse's own
// figures: pa_stream_get_latency gives 0 for any negative one, and both it and
// pa_stream_get_time add the report's transport time, which after the program or the server
// stood still holds the whole stall.
std::optional<double> PulseDevice::Ahead(pa_stream* stream) {
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (!info || info->write_index_corrupt || info->read_index_corrupt)
        return std::nullopt;
    const double since =
        info->playing && !corked_ ? static_cast<double>(pa_timeval_age(&info->timestamp)) : 0;
    const double heard =
        Milliseconds(info->read_index) + (since - static_cast<double>(info->sink_usec)) / 1000.0;
    return Milliseconds(info->write_index) - heard;
}

// The loop's thread, with its lock held: how much later than the line places it the next frame
// written is heard, when it is heard at `heard`.
double PulseDevice::Off(double heard) const {
    return heard - timing_.MomentOf(static_cast<double>(mixer_.Rendered()));
}

// The loop's thread, with its lock held: whether a stream whose next frame written is heard at
// `heard` has left the line, further off it than a stall leaves a sink that makes up the time
// it missed, while its sink was not suspended.
bool PulseDevice::LeftTheLine(double heard) const {
    return !suspended_ && std::fabs(Off(heard)) > OffTheLineMilliseconds;
}

// The loop's thread, with its lock held, on a timing report just taken that puts the next frame
// written `ahead` milliseconds from now: after the server said the stream ran dry (or asked for
// more than it can have played without running dry), the frames not written yet that it has
// already played past, as silence, or will have before they reach the sink. Writing them now
// would only have the server cut off what arrives late. Only then: a sink that takes frames in
// bursts (a tunnel) leaves the read position far from where it plays, and a skip on that would
// cost beats that were never in danger.
qint64 PulseDevice::FramesPassed(const pa_timing_info& info, double ahead) const {
    if (!ranDry_)
        return 0;
    // The sink takes frames up to its configured latency ahead of what it plays; the latency it
    // reported is where its last period stood, anywhere between.
    const double sink = static_cast<double>(std::max(info.sink_usec, info.configured_sink_usec)) / 1000.0;
    const double earliest = sink + WriteAheadMilliseconds;
    if (ahead >= earliest)
        return 0;
    return static_cast<qint64>(std::ceil((earliest - ahead) * Rate / 1000.0));
}

// The loop's thread, with its lock held: `frames` of silence go to the stream, from `back`
// frames before its write position on.
void PulseDevice::WriteSilence(pa_stream* stream, qint64 frames, qint64 back) {
    WriteFrames(
        stream, frames,
        [](float* data, int count) { std::fill_n(data, static_cast<std::size_t>(count) * 2, 0.0f); }, back);
}

// The loop's thread, with its lock held: a stream opened again after a loss, or one heard off
// the line after its server stood still, is heard from now on, its next frame at `heard`. The
// mixer goes on to the frame the line places there, so that the beats sound on the grid they
// kept before; where the mixer has counted further (the buffer of the lost stream was never
// heard), the stream first plays the difference as silence. Returns when the mixer's next frame
// is heard.
double PulseDevice::Realign(pa_stream* stream, double heard) {
    realign_ = false;
    const qint64 onTheLine = std::llround(timing_.FrameAt(heard));
    const qint64 ahead = mixer_.Rendered() - onTheLine;
    if (ahead <= 0) {
        mixer_.SkipTo(onTheLine);
        return heard;
    }
    WriteSilence(stream, ahead);
    return heard + static_cast<double>(ahead) * 1000.0 / Rate;
}

// Until the server has seen the stream play, libpulse's latency rests on where the stream
// stood still (or on nothing) and on a guess of when it started again; that guess put the
// first beat after a rest 20 to 40 ms early, and more on a sink with a large latency. Only a
// timing update that the server answers while the stream plays says where it really is.
void PulseDevice::UpdateTiming(pa_stream* stream) {
    pa_stream_success_cb_t updated = timing_.Known() ? nullptr : &PulseDevice::TimingUpdated;
    if (pa_operation* update = pa_stream_update_timing_info(stream, updated, this))
        pa_operation_unref(update);
}

void PulseDevice::RanDry(pa_stream*, void* device) {
    static_cast<PulseDevice*>(device)->ranDry_ = true;
}

void PulseDevice::Suspended(pa_stream* stream, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    self->suspended_ = true;
    self->sinkSuspended_.store(pa_stream_is_suspended(stream) == 1, std::memory_order_relaxed);
}

void PulseDevice::Started(pa_stream* stream, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    if (!self->timing_.Known())
        self->UpdateTiming(stream);
}

void PulseDevice::TimingUpdated(pa_stream* stream, int success, void* device) {
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing && timing->playing && !timing->read_index_corrupt && !timing->write_index_corrupt) {
        static_cast<PulseDevice*>(device)->ReportTiming(stream, true);
    }
}

void PulseDevice::ContextChanged(pa_context* context, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_AUTHORIZING:
    case PA_CONTEXT_SETTING_NAME:
        self->Reach();
        break;
    case PA_CONTEXT_READY:
        self->Reach();
        self->OpenStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        self->Lose();
        break;
    default:
        break;
    }
}

void PulseDevice::StreamChanged(pa_stream* stream, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) {
        {
            std::lock_guard lock(self->watch_);
            self->playing_ = true;
        }
        self->wake_.notify_all();
    } else if (!PA_STREAM_IS_GOOD(state)) {
        self->Lose();
    }
}

void PulseDevice::Lose() {
    {
        std::lock_guard lock(watch_);
        lost_ = true;
    }
    wake_.notify_all();
}

void PulseDevice::Reach() {
    {
        std::lock_guard lock(watch_);
        reached_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
}

void PulseDevice::Watch() {
    using std::chrono::steady_clock;
    // Once a stream has played, frames go on with the clock while none plays, from `due` on,
    // so the beats keep their places.
    std::optional<double> due;
    // When to connect again; never while a connection is under way or open.
    constexpr auto never = steady_clock::time_point::max();
    auto nextTry = never;
    // A line on stderr has said that the sound is gone.
    bool said = false;
    std::unique_lock lock(watch_);
    while (!stopping_) {
        if (lost_) {
            lost_ = false;
            const bool played = std::exchange(playing_, false);
            lock.unlock();
            if (played) {
                // Frames go on along the line while no stream plays, so the beats keep their
                // places; the stream opened again is brought onto it. A line never laid has
                // nothing to keep.
                pa_threaded_mainloop_lock(loop_);
                realign_ = realign_ || timing_.Known();
                due = realign_ ? std::optional<double>(Now()) : std::nullopt;
                pa_threaded_mainloop_unlock(loop_);
            }
            if (!said && played)
                std::fprintf(stderr, "Sound output lost; trying to reopen it every second.\n");
            else if (!said && Reached())
                std::fprintf(stderr, "The sound server does not answer; trying again every second.\n");
            said = said || played || Reached();
            Disconnect();
            nextTry = steady_clock::now() + RetryPeriod;
            lock.lock();
        } else if (playing_) {
            if (std::exchange(said, false))
                std::fprintf(stderr, "Sound output is back.\n");
            wake_.wait(lock, [this] { return lost_ || stopping_; });
        } else {
            auto until = nextTry;
            if (due) {
                const std::chrono::duration<double, std::milli> ahead(std::max(0.0, *due - Now()));
                until =
                    std::min(until, steady_clock::now() + std::chrono::ceil<steady_clock::duration>(ahead));
            }
            const auto woken = [this] { return lost_ || playing_ || stopping_; };
            if (until == never)
                wake_.wait(lock, woken);
            else
                wake_.wait_until(lock, until, woken);
            lock.unlock();
            if (due)
                CountOn(*due);
            if (steady_clock::now() >= nextTry) {
                nextTry = never;
                Connect();
            }
            lock.lock();
        }
    }
}

void PulseDevice::CountOn(double& due) {
    const double now = Now();
    if (due > now)
        return;
    due = now + SkipMilliseconds;
    pa_threaded_mainloop_lock(loop_);
    if (!stream_ || pa_stream_get_state(stream_) != PA_STREAM_READY) {
        mixer_.SkipTo(std::llround(timing_.FrameAt(now)));
        timing_.Advance(mixer_.Rendered());
    }
    pa_threaded_mainloop_unlock(loop_);
}
