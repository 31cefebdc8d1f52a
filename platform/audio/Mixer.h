#pragma once

#include "audio/Cue.h"
#include "audio/Sample.h"
#include "audio/SpscQueue.h"
#include "audio/StartedVoice.h"

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

// Sums any number of sample voices into the output stream.
//
// The UI thread asks for voices; the audio thread renders them. Requests travel through a
// lock-free queue, and the samples of finished voices travel back to be released on the UI
// thread, so the audio callback never locks, allocates, frees or waits. A request the full
// queue cannot take is refused and counted, never dropped in silence.
//
// Timing: a voice is asked for on a frame of the output stream and starts on exactly that
// frame, whatever the callback period. A voice of no beat whose frame has already passed starts
// at the next frame rendered; a beat whose frame has passed is left out whole, never played
// late. Voices of a beat that has not begun to sound can be taken back.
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
    // has not been taken up for rendering yet. Otherwise the beat sounds as it was and is kept:
    // voices queued to replace it are dropped, and so are the voices queued to replace one of
    // those. False for a full queue.
    bool Retract(quint64 beat, qint64 frame);

    // UI thread only. Takes back, in one request, every voice not started yet of the beats
    // from `beat` on (beats are numbered upwards as they are decided). False for a full queue.
    bool RetractFrom(quint64 beat);

    // UI thread only. Sets volume and pan of the group's voices that are waiting or sounding;
    // false for a full queue.
    bool SetLevels(quint64 group, long volume, long pan);

    // UI thread only. Requests that the queue takes for certain.
    std::size_t Room() const { return commands_.Room(); }
    // UI thread only. Requests refused so far for a full queue.
    quint64 Refused() const { return refused_; }

    // UI thread only. Releases the samples of finished voices and notes the voices started.
    void Collect();

    // UI thread only. Keeps a record of every voice started from now on, filled by Collect.
    void KeepStartLog() { keepLog_ = true; }
    const std::vector<StartedVoice>& StartLog() const { return startLog_; }

    // Audio thread only. Writes the next `frames` stereo frames to `out`.
    void Render(float* out, int frames);

    // Audio thread only. Goes on to `frame` without rendering the frames before it, when the
    // stream has played them as silence (it ran dry, or no server listened): every voice that
    // would have sounded in them is left out whole, and a voice still sounding ends, so that
    // no cut-off piece of it sounds later. Nothing happens for a frame already rendered.
    void SkipTo(qint64 frame);

    // Audio thread only. Frames rendered so far.
    qint64 Rendered() const { return rendered_; }

    // Any thread. The end of the frames the audio thread has taken up for rendering: a request
    // queued now is taken before any later frame is rendered.
    qint64 Claimed() const { return claimed_.load(std::memory_order_acquire); }

    // Audio thread only. Nothing sounds, waits or is queued.
    bool Idle() const;

private:
    struct Command {
        enum class Kind { Play, Levels, Retract, RetractFrom } kind;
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
    // Beats kept lately. Only a beat the window still takes for open is asked about again, and
    // that is one within a block or two of the rendered frames.
    static constexpr std::size_t KeptBeats = 32;

    bool Push(const Command& command);
    void TakeCommands();
    // Each false when the reply queue is full: the command waits for the next block.
    bool TakeDropped(const Command& command);
    void TakePlay(const Command& command, Voice& voice);
    void TakeRetract(const Command& command);
    void TakeRetractFrom(const Command& command);
    void TakeLevels(const Command& command);
    bool IsKept(quint64 beat) const;
    void Keep(quint64 beat);
    Voice* FreeVoice();
    void CutBy(const Voice& starting);
    void Mix(Voice& voice, float* out, qint64 first, qint64 last);
    void ReportFinished();

    const int rate_;

    // Audio thread.
    std::array<Voice, MaxVoices> voices_;
    qint64 rendered_ = 0;
    // The beats that could not be taken back, and the replacements dropped for them.
    std::array<quint64, KeptBeats> kept_{};
    std::size_t nextKept_ = 0;

    // Between the threads.
    SpscQueue<Command, 1024> commands_;
    SpscQueue<Event, 1024> events_;
    std::atomic<qint64> claimed_{0};

    // UI thread.
    quint64 nextId_ = 1;
    quint64 nextGroup_ = SystemSoundGroup + 1;
    quint64 refused_ = 0;
    std::unordered_map<quint64, Request> requests_;
    bool keepLog_ = false;
    std::vector<StartedVoice> startLog_;
};
