#pragma once

#include "audio/Cue.h"
#include "audio/Sample.h"
#include "audio/SpscQueue.h"
#include "audio/StartedVoice.h"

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
// Timing: a voice is asked for on a frame of the output stream and starts on exactly that
// frame, whatever the callback period. A request whose frame has already passed starts at the
// next frame rendered. Voices of a beat that has not begun to sound can be taken back.
class Mixer {
public:
    // The voice group of the system sound call.
    static constexpr quint64 SystemSoundGroup = 1;

    explicit Mixer(int rate);

    // Any thread. Frames per second of the output stream.
    int Rate() const { return rate_; }

    // UI thread only. A fresh group; a voice that starts cuts the voices of its group that
    // started before it.
    quint64 NewGroup();

    // UI thread only. Queues a voice of `sample` at DirectSound's volume and pan for `cue` in
    // `group`; false for no sample or a full queue (the audio thread has stopped taking
    // requests).
    bool Play(std::shared_ptr<const Sample> sample, long volume, long pan, const Cue& cue, quint64 group);

    // UI thread only. Takes back the voices of `beat`, which starts on `frame`, if that frame
    // has not been rendered yet; otherwise the beat sounds as it was, and voices queued to
    // replace it are dropped.
    void Retract(quint64 beat, qint64 frame);

    // UI thread only. Sets volume and pan of the group's voices that are waiting or sounding.
    void SetLevels(quint64 group, long volume, long pan);

    // UI thread only. Releases the samples of finished voices and notes the voices started.
    void Collect();

    // UI thread only. Keeps a record of every voice started from now on, filled by Collect.
    void KeepStartLog() { keepLog_ = true; }
    const std::vector<StartedVoice>& StartLog() const { return startLog_; }

    // Audio thread only. Writes the next `frames` stereo frames to `out`.
    void Render(float* out, int frames);

    // Audio thread only. Frames rendered so far.
    qint64 Rendered() const { return rendered_; }

private:
    struct Command {
        enum class Kind { Play, Levels, Retract } kind;
        quint64 id;
        quint64 group;
        const float* data;
        qint64 length;
        float left;
        float right;
        Cue cue;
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
        quint64 beat = 0;
        qint64 start = 0;
        qint64 end = 0;
    };
    struct Request {
        std::shared_ptr<const Sample> sample;
        long volume;
        long pan;
        double moment;
    };

    static constexpr std::size_t MaxVoices = 128;

    void TakeCommands();
    void TakePlay(const Command& command, Voice& voice);
    void TakeRetract(const Command& command);
    Voice* FreeVoice();
    void CutBy(const Voice& starting);
    void Mix(Voice& voice, float* out, qint64 first, qint64 last);
    void ReportFinished();

    const int rate_;

    // Audio thread.
    std::array<Voice, MaxVoices> voices_;
    qint64 rendered_ = 0;
    // The newest beat that could not be taken back: its replacements are dropped.
    quint64 keptBeat_ = 0;

    // Between the threads.
    SpscQueue<Command, 1024> commands_;
    SpscQueue<Event, 1024> events_;

    // UI thread.
    quint64 nextId_ = 1;
    quint64 nextGroup_ = SystemSoundGroup + 1;
    std::unordered_map<quint64, Request> requests_;
    bool keepLog_ = false;
    std::vector<StartedVoice> startLog_;
};
