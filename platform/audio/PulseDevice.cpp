#include "audio/PulseDevice.h"

#include "Clock.h"

#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <pthread.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sched.h>
#include <vector>

namespace {
constexpr int Rate = 48000;
// Frames rendered at a time: 40 ms, 25 wake-ups a second. Beats are placed to the frame
// whatever the block; only the processor notices the difference.
constexpr int BlockFrames = 1920;
// How much the server holds ahead of the speaker. Long enough that a busy machine never lets
// it run dry; short enough that the first beat, one interval after START (218 ms at the
// fastest), is still ahead of it.
constexpr int BufferMilliseconds = 120;
constexpr double RetrySeconds = 1.0;

double Now() {
    return PlatformClock::Current().Now();
}

// Asks for real-time scheduling where the system grants it; an ordinary thread does too, since
// the server holds more than a busy machine ever keeps it waiting.
void PreferRealTime() {
    sched_param parameter{};
    parameter.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameter);
}
} // namespace

pa_simple* PulseDevice::Connect(const QByteArray& name) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = Rate;
    spec.channels = 2;
    pa_buffer_attr buffer{};
    const auto bytesPerFrame = static_cast<quint32>(2 * sizeof(float));
    buffer.maxlength = static_cast<quint32>(-1);
    buffer.tlength = static_cast<quint32>(Rate * BufferMilliseconds / 1000) * bytesPerFrame;
    buffer.prebuf = static_cast<quint32>(-1);
    buffer.minreq = static_cast<quint32>(BlockFrames) * bytesPerFrame;
    buffer.fragsize = static_cast<quint32>(-1);
    int error = 0;
    return pa_simple_new(nullptr, name.constData(), PA_STREAM_PLAYBACK, nullptr, "Beats", &spec, nullptr,
                         &buffer, &error);
}

std::unique_ptr<PulseDevice> PulseDevice::Open(const QString& name, const QString& icon) {
    // The server takes the program's icon and role from the environment of its client.
    if (!icon.isEmpty())
        qputenv("PULSE_PROP", QStringLiteral("application.icon_name=%1 media.role=music").arg(icon).toUtf8());
    std::unique_ptr<PulseDevice> device(new PulseDevice(name.toUtf8()));
    if (!device->opened_.get_future().get())
        return nullptr;
    return device;
}

PulseDevice::PulseDevice(QByteArray name)
    : name_(std::move(name)), mixer_(Rate), timing_(Rate), thread_([this] { Run(); }) {}

PulseDevice::~PulseDevice() {
    stopping_ = true;
    thread_.join();
    if (stream_)
        pa_simple_free(stream_);
}

bool PulseDevice::WriteBlock(float* block) {
    mixer_.Render(block, BlockFrames);
    int error = 0;
    if (pa_simple_write(stream_, block, sizeof(float) * 2 * BlockFrames, &error) < 0) {
        std::fprintf(stderr, "Sound output lost (%s); trying to reopen it every second.\n",
                     pa_strerror(error));
        return false;
    }
    const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
    if (latency == static_cast<pa_usec_t>(-1))
        return true;
    timing_.Report(mixer_.Rendered(), Now() + static_cast<double>(latency) / 1000.0);
    return true;
}

void PulseDevice::SkipBlock(float* block, double& due) {
    const double now = Now();
    if (due < now - 1000)
        due = now;
    if (due > now)
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(due - now));
    mixer_.Render(block, BlockFrames);
    timing_.Advance(mixer_.Rendered());
    due += 1000.0 * BlockFrames / Rate;
}

void PulseDevice::Run() {
    // The stream is opened here, so that the client library's own thread, which talks to the
    // server, inherits the real-time scheduling too.
    PreferRealTime();
    stream_ = Connect(name_);
    opened_.set_value(stream_ != nullptr);
    if (!stream_)
        return;
    std::vector<float> block(2 * BlockFrames);
    double due = 0;
    double nextTry = 0;
    while (!stopping_) {
        if (stream_) {
            if (WriteBlock(block.data()))
                continue;
            pa_simple_free(stream_);
            stream_ = nullptr;
            due = Now();
            nextTry = due + 1000 * RetrySeconds;
        }
        SkipBlock(block.data(), due);
        if (Now() >= nextTry) {
            stream_ = Connect(name_);
            nextTry = Now() + 1000 * RetrySeconds;
            if (stream_)
                std::fprintf(stderr, "Sound output is back.\n");
        }
    }
}
