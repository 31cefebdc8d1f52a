#pragma once

#include "audio/Sample.h"
#include "audio/SpscQueue.h"
#include "audio/StartedVoice.h"
#include "audio/StreamClock.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

// Sums any number of sample voices into the output stream.
//
// The UI thread asks for voices; the audio thread renders them. Requests travel through a
// lock-free queue, and the samples of finished voices travel back to be released on the UI
// thread, so the audio callback never locks, allocates, frees or waits.
//
// Timing: a voice is asked for at a moment of the platform clock (milliseconds) and its first
// sample sounds OutputLatency later, on the exact frame, whatever the callback period. A
// request whose frame has already passed starts at the next frame rendered.
class Mixer {
public:
    // Milliseconds from a voice's moment to the frame its first sample is written to: more than
    // one callback period plus the time the beat loop takes to notice a beat.
    static constexpr double OutputLatency = 50.0;
    // The voice group of the system sound call.
    static constexpr quint64 SystemSoundGroup = 1;

    explicit Mixer(int rate);

    // Any thread. Frames per second of the output stream.
    int Rate() const { return rate_; }

    // UI thread only. A fresh group; a voice that starts cuts the voices of its group that
    // started before it.
    quint64 NewGroup();

    // UI thread only. Queues a voice of `sample` at DirectSound's volume and pan for `moment`
    // in `group`; false for no sample or a full queue (the audio thread has stopped taking
    // requests).
    bool Play(std::shared_ptr<const Sample> sample, long volume, long pan, double moment, quint64 group);

    // UI thread only. Sets volume and pan of the group's voices that are waiting or sounding.
    void SetLevels(quint64 group, long volume, long pan);

    // UI thread only. The group's sounding voices end where the next voice starts, or at
    // their own end, whichever comes first.
    void Release(quint64 group);

    // UI thread only. Releases the samples of finished voices and notes the voices started.
    void Collect();

    // UI thread only. Keeps a record of every voice started from now on, filled by Collect.
    void KeepStartLog() { keepLog_ = true; }
    const std::vector<StartedVoice>& StartLog() const { return startLog_; }

    // Audio thread only. Writes the next `frames` stereo frames to `out`; `origin` is the
    // clock time of frame 0 of the stream.
    void Render(float* out, int frames, double origin);

    // Audio thread only. As Render, for a real device: `now` is the clock time at the start of
    // this callback, from which the clock time of frame 0 is estimated.
    void RenderLive(float* out, int frames, double now);

private:
    struct Command {
        enum class Kind { Play, Levels, Release } kind;
        quint64 id;
        quint64 group;
        const float* data;
        qint64 length;
        float left;
        float right;
        double moment;
    };
    struct Event {
        enum class Kind { Started, Finished } kind;
        quint64 id;
        qint64 frame;
    };
    struct Voice {
        enum class State { Free, Waiting, Playing, Finished } state = State::Free;
        quint64 id = 0;
        quint64 group = 0;
        const float* data = nullptr;
        qint64 length = 0;
        float left = 0;
        float right = 0;
        double moment = 0;
        qint64 start = 0;
        qint64 end = 0;
        bool released = false;
    };
    struct Request {
        std::shared_ptr<const Sample> sample;
        long volume;
        long pan;
        double moment;
    };

    static constexpr std::size_t MaxVoices = 64;

    void TakeCommands();
    Voice* FreeVoice();
    qint64 StartFrame(double moment, double origin, qint64 first) const;
    void CutBy(const Voice& starting);
    void Mix(Voice& voice, float* out, qint64 first, qint64 last);
    void ReportFinished();

    const int rate_;

    // Audio thread.
    std::array<Voice, MaxVoices> voices_;
    qint64 rendered_ = 0;
    StreamClock clock_;

    // Between the threads.
    SpscQueue<Command, 256> commands_;
    SpscQueue<Event, 1024> events_;

    // UI thread.
    quint64 nextId_ = 1;
    quint64 nextGroup_ = SystemSoundGroup + 1;
    std::unordered_map<quint64, Request> requests_;
    bool keepLog_ = false;
    std::vector<StartedVoice> startLog_;
};
