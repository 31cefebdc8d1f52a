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

// Writes `frames` frames to the stream in the buffers libpulse lends, each filled by
// `fill(data, count)`; false when libpulse lends none.
template <typename Fill> bool WriteFrames(pa_stream* stream, qint64 frames, Fill fill) {
    auto bytes = static_cast<size_t>(frames) * BytesPerFrame;
    while (bytes > 0) {
        void* data = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return false;
        size = std::min(size - size % BytesPerFrame, bytes);
        if (size == 0)
            return false;
        fill(static_cast<float*>(data), static_cast<int>(size / BytesPerFrame));
        pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE);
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
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
}

// The loop's thread, with its lock held: the server has room for `bytes` more.
void PulseDevice::Write(pa_stream* stream, size_t bytes, void* device) {
    auto* self = static_cast<PulseDevice*>(device);
    if (!self->realTime_) {
        PreferRealTime();
        self->realTime_ = true;
    }
    const qint64 passed = self->realign_ ? 0 : self->FramesPassed(stream, bytes);
    if (passed > 0) {
        self->mixer_.SkipTo(self->mixer_.Rendered() + passed);
        self->WriteSilence(stream, passed);
    }
    if (self->realign_) {
        // The stream opened again plays silence until it says when it is heard; the frames
        // meanwhile go on along the line.
        self->mixer_.SkipTo(std::llround(self->timing_.FrameAt(Now())));
        self->WriteSilence(stream, static_cast<qint64>(bytes / BytesPerFrame));
        bytes = 0;
    }
    const bool written =
        WriteFrames(stream, static_cast<qint64>(bytes / BytesPerFrame), [self](float* data, int frames) {
            self->mixer_.Render(data, frames);
            self->idleFrames_ = self->restWanted_ && self->mixer_.Idle() ? self->idleFrames_ + frames : 0;
        });
    if (!written)
        return;
    const double now = self->ReportTiming(stream, self->timing_.Known());
    // While the stream has not been seen playing, the server is asked after every block.
    if (!self->timing_.Known() || now >= self->nextTimingUpdate_) {
        self->nextTimingUpdate_ = now + TimingUpdateMilliseconds;
        self->UpdateTiming(stream);
    }
    // Nothing has sounded for long and nothing is wanted: the stream stops, the sink goes idle
    // and the server may suspend it.
    if (!self->corked_ && self->idleFrames_ >= RestAfterFrames) {
        self->corked_ = true;
        if (pa_operation* cork = pa_stream_cork(stream, 1, nullptr, nullptr))
            pa_operation_unref(cork);
    }
}

// The loop's thread, with its lock held: when the last frame written is heard, from the
// server's latency report when the stream is `playing` (its report can be trusted). Returns
// the clock time of the report.
double PulseDevice::ReportTiming(pa_stream* stream, bool playing) {
    const double now = Now();
    const std::optional<double> ahead = playing ? Ahead(stream) : std::nullopt;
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
    const auto milliseconds = [](int64_t bytes) {
        return static_cast<double>(bytes) / BytesPerFrame * 1000.0 / Rate;
    };
    const double since =
        info->playing && !corked_ ? static_cast<double>(pa_timeval_age(&info->timestamp)) : 0;
    const double heard =
        milliseconds(info->read_index) + (since - static_cast<double>(info->sink_usec)) / 1000.0;
    return milliseconds(info->write_index) - heard;
}

// The loop's thread, with its lock held: after the server said the stream ran dry (or asked for
// `bytes`, more than it can have played without running dry), the frames not written yet that
// it has already played past, as silence, or will have before they reach the sink. Writing
// them now would only have the server cut off what arrives late. Only then: a sink that takes
// frames in bursts (a tunnel) leaves the read position far from where the time since the last
// report puts it.
qint64 PulseDevice::FramesPassed(pa_stream* stream, size_t bytes) {
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    // A server that asks for more than the buffer and a request block has played past what it
    // held; its notice may come after the request.
    const bool dry = ranDry_ || bytes > static_cast<size_t>(BufferFrames + RequestFrames) * BytesPerFrame;
    if (!dry || !timing_.Known() || corked_ || !info)
        return 0;
    ranDry_ = false;
    const std::optional<double> ahead = Ahead(stream);
    if (!ahead)
        return 0;
    // The sink takes frames up to its configured latency ahead of what it plays; the latency it
    // reported is where its last period stood, anywhere between.
    const double sink = static_cast<double>(std::max(info->sink_usec, info->configured_sink_usec)) / 1000.0;
    const double earliest = sink + WriteAheadMilliseconds;
    if (*ahead >= earliest)
        return 0;
    return static_cast<qint64>(std::ceil((earliest - *ahead) * Rate / 1000.0));
}

// The loop's thread, with its lock held: `frames` of silence go to the stream.
void PulseDevice::WriteSilence(pa_stream* stream, qint64 frames) {
    WriteFrames(stream, frames,
                [](float* data, int count) { std::fill_n(data, static_cast<std::size_t>(count) * 2, 0.0f); });
}

// The loop's thread, with its lock held: a stream opened again after a loss is heard from now
// on, its next frame at `heard`. The mixer goes on to the frame the line places there, so that
// the beats sound on the grid they kept before the loss; where the mixer has counted further
// (the buffer of the lost stream was never heard), the stream first plays the difference as
// silence. Returns when the mixer's next frame is heard.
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
