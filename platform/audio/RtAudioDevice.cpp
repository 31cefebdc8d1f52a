#include "audio/RtAudioDevice.h"

#include "Clock.h"

#include <RtAudio.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace {
// About 23 ms at 44.1 kHz.
constexpr unsigned FramesPerCallback = 1024;

int Render(void* output, void*, unsigned frames, double, RtAudioStreamStatus status, void* device) {
    static_cast<RtAudioDevice*>(device)->Render(static_cast<float*>(output), static_cast<int>(frames),
                                                PlatformClock::Current().Now(),
                                                (status & RTAUDIO_OUTPUT_UNDERFLOW) != 0);
    return 0;
}

// With a handler in place RtAudio reports stream errors here instead of throwing them on its
// own thread. A broken stream falls silent; it is said once.
void ReportError(RtAudioError::Type type, const std::string& text) {
    static std::atomic<bool> said{false};
    if (type != RtAudioError::WARNING && !said.exchange(true))
        std::fprintf(stderr, "Sound output failed: %s\n", text.c_str());
}

unsigned ChooseRate(const RtAudio::DeviceInfo& info) {
    if (info.preferredSampleRate > 0)
        return info.preferredSampleRate;
    for (unsigned rate : {48000u, 44100u}) {
        if (std::find(info.sampleRates.begin(), info.sampleRates.end(), rate) != info.sampleRates.end())
            return rate;
    }
    return info.sampleRates.empty() ? 0 : info.sampleRates.front();
}
} // namespace

std::unique_ptr<RtAudioDevice> RtAudioDevice::Open() {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    for (RtAudio::Api api : {RtAudio::LINUX_ALSA, RtAudio::UNIX_JACK}) {
        if (std::find(compiled.begin(), compiled.end(), api) == compiled.end())
            continue;
        // RtAudio throws when a sound system has no server, and reports no devices when it
        // has no card: either way we try the next one.
        try {
            auto stream = std::make_unique<RtAudio>(api);
            stream->showWarnings(false);
            if (stream->getDeviceCount() == 0)
                continue;
            RtAudio::StreamParameters output;
            output.deviceId = stream->getDefaultOutputDevice();
            output.nChannels = 2;
            const RtAudio::DeviceInfo info = stream->getDeviceInfo(output.deviceId);
            const unsigned rate = ChooseRate(info);
            if (!info.probed || info.outputChannels < 2 || rate == 0)
                continue;
            // The device owns the stream from here on, so a failure below closes the stream
            // before the mixer it renders goes.
            std::unique_ptr<RtAudioDevice> device(new RtAudioDevice(static_cast<int>(rate)));
            device->stream_ = std::move(stream);
            RtAudio::StreamOptions options;
            options.flags = RTAUDIO_SCHEDULE_REALTIME;
            options.numberOfBuffers = 2;
            unsigned frames = FramesPerCallback;
            device->stream_->openStream(&output, nullptr, RTAUDIO_FLOAT32, rate, &frames, &::Render,
                                        device.get(), &options, &ReportError);
            if (!device->stream_->isStreamOpen())
                continue;
            device->latencyFrames_ = static_cast<double>(device->stream_->getStreamLatency() + frames);
            device->stream_->startStream();
            if (!device->stream_->isStreamRunning())
                continue;
            return device;
        } catch (const RtAudioError&) {
            continue;
        }
    }
    return nullptr;
}

RtAudioDevice::RtAudioDevice(int rate) : mixer_(rate), timing_(rate) {}

void RtAudioDevice::Render(float* out, int frames, double now, bool ranDry) {
    const double latency = latencyFrames_ * 1000.0 / mixer_.Rate();
    if (ranDry && timing_.Known())
        mixer_.SkipTo(std::llround(timing_.FrameAt(now + latency)));
    // The last frame of this callback is heard once the device has played what it holds.
    mixer_.Render(out, frames);
    timing_.Report(mixer_.Rendered(), now + (latencyFrames_ + frames) * 1000.0 / mixer_.Rate());
}

RtAudioDevice::~RtAudioDevice() {
    Close();
}

void RtAudioDevice::Close() {
    try {
        if (stream_ && stream_->isStreamOpen())
            stream_->closeStream();
    } catch (const RtAudioError&) {
        // The stream thread is gone either way.
    }
}
