/*
 * Turns requests from the UI thread into stereo sound on the audio thread. Play, SetLevels and the
 * retracting calls push commands; Render and SkipTo drain them, move voices from Waiting through
 * Playing to Finished, and answer with events. Collect reads the events and lets go of the
 * samples. Voices hold bare pointers into those samples, so a Finished event must come after the
 * last read of a voice's data.
 */
#include "audio/Mixer.h"

#include "audio/Decibels.h"

#include <algorithm>
#include <limits>

namespace {
// A frame further ahead than this is taken for a mistake and played at once, rather than
// holding a voice for hours.
constexpr qint64 MaxAheadSeconds = 60;
} // namespace

Mixer::Mixer(int rate) : rate_(rate) {}

quint64 Mixer::NewGroup() {
    return nextGroup_++;
}

bool Mixer::Push(const Command& command) {
    if (commands_.Push(command))
        return true;
    ++refused_;
    return false;
}

bool Mixer::Play(std::shared_ptr<const Sample> sample, long volume, long pan, const Cue& cue, quint64 group) {
    Collect();
    if (!sample)
        return false;
    const Decibels::ChannelGains gains = Decibels::VoiceGains(volume, pan);
    const quint64 id = nextId_++;
    if (!Push(Command{Command::Kind::Play, id, group, sample->frames.data(), sample->FrameCount(), gains.left,
                      gains.right, cue}))
        return false;
    // The command carries a bare pointer, so this entry keeps the sample alive until Finished
    // arrives. Adding it after the push is in time, since Collect runs on this same thread, and a
    // refused request leaves no entry behind.
    requests_.emplace(id, Request{std::move(sample), volume, pan, cue.moment});
    return true;
}

bool Mixer::Retract(quint64 beat, qint64 frame) {
    Cue cue;
    cue.beat = beat;
    cue.frame = frame;
    return Push(Command{Command::Kind::Retract, 0, 0, nullptr, 0, 0, 0, cue});
}

bool Mixer::RetractFrom(quint64 beat) {
    Cue cue;
    cue.beat = beat;
    return Push(Command{Command::Kind::RetractFrom, 0, 0, nullptr, 0, 0, 0, cue});
}

bool Mixer::SetLevels(quint64 group, long volume, long pan) {
    const Decibels::ChannelGains gains = Decibels::VoiceGains(volume, pan);
    return Push(Command{Command::Kind::Levels, 0, group, nullptr, 0, gains.left, gains.right, Cue{}});
}

void Mixer::Collect() {
    while (const Event* event = events_.Front()) {
        const auto request = requests_.find(event->id);
        if (request != requests_.end()) {
            if (event->kind == Event::Kind::Finished) {
                requests_.erase(request);
            } else if (keepLog_) {
                // Started comes through the queue before the same voice's Finished, so the sample
                // is still held here. Volume and pan are those given to Play, whatever SetLevels
                // changed since.
                const Request& r = request->second;
                startLog_.push_back({r.sample->path, r.volume, r.pan, r.moment, event->frame});
            }
        }
        events_.Pop();
    }
}

bool Mixer::Idle() const {
    if (commands_.Front())
        return false;
    return std::all_of(voices_.begin(), voices_.end(), [](const Voice& voice) {
        return voice.state == Voice::State::Free || voice.state == Voice::State::Finished;
    });
}

void Mixer::Render(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    const qint64 first = rendered_;
    const qint64 last = first + frames;
    claimed_.store(last, std::memory_order_release);
    TakeCommands();
    for (Voice& voice : voices_) {
        if (voice.state != Voice::State::Waiting || voice.start >= first)
            continue;
        // With `first` at 1000, a voice due at 900 is dropped if it belongs to a beat and
        // otherwise moved to 1000; Mix counts its length from the new start.
        if (voice.beat != 0)
            voice.state = Voice::State::Finished;
        else
            voice.start = first;
    }
    // Cuts are settled before anything is mixed, so the order of the slots does not matter. A
    // voice due after this block does not cut yet: it can still be taken back, while an end once
    // brought forward is never moved back.
    for (const Voice& voice : voices_) {
        if (voice.state == Voice::State::Waiting && voice.start < last)
            CutBy(voice);
    }
    for (Voice& voice : voices_)
        Mix(voice, out, first, last);
    for (int i = 0; i < 2 * frames; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    rendered_ = last;
    ReportFinished();
}

void Mixer::SkipTo(qint64 frame) {
    if (frame <= rendered_)
        return;
    claimed_.store(frame, std::memory_order_release);
    // The commands are taken while `rendered_` still holds the old position, so a Retract for a
    // beat inside the skipped span takes it back instead of keeping it.
    TakeCommands();
    for (Voice& voice : voices_) {
        const bool sounding = voice.state == Voice::State::Playing;
        // Unlike in Render, a late voice without a beat is dropped as well.
        const bool passed = voice.state == Voice::State::Waiting && voice.start < frame;
        if (sounding || passed)
            voice.state = Voice::State::Finished;
    }
    rendered_ = frame;
    ReportFinished();
}

// Commands are carried out strictly in order. One that needs a voice or room for an event and gets
// none stays at the front and holds up those behind it, so a Retract or Levels never overtakes the
// Play it concerns.
void Mixer::TakeCommands() {
    while (const Command* command = commands_.Front()) {
        switch (command->kind) {
        case Command::Kind::Play:
            if (command->cue.replaces != 0 && IsKept(command->cue.replaces)) {
                if (!TakeDropped(*command))
                    return;
            } else if (Voice* voice = FreeVoice()) {
                TakePlay(*command, *voice);
            } else {
                return;
            }
            break;
        case Command::Kind::Retract:
            TakeRetract(*command);
            break;
        case Command::Kind::RetractFrom:
            TakeRetractFrom(*command);
            break;
        case Command::Kind::Levels:
            TakeLevels(*command);
            break;
        }
        commands_.Pop();
    }
}

// The replacement of a kept beat: it never sounds, and a later replacement of it is dropped
// too, so that a beat decided again twice while it sounds is still heard once.
bool Mixer::TakeDropped(const Command& command) {
    if (!events_.Push(Event{Event::Kind::Finished, command.id, 0}))
        return false;
    Keep(command.cue.beat);
    return true;
}

void Mixer::TakePlay(const Command& command, Voice& voice) {
    const qint64 latest = rendered_ + MaxAheadSeconds * rate_;
    voice = Voice{Voice::State::Waiting,
                  command.id,
                  command.group,
                  command.data,
                  command.length,
                  command.left,
                  command.right,
                  command.cue.beat,
                  command.cue.frame > latest ? rendered_ : command.cue.frame,
                  std::numeric_limits<qint64>::max()};
}

// A beat whose frame is still to come has not sounded yet: its waiting voices go. One whose
// frame has been rendered keeps sounding and is kept. A voice taken back is reported finished
// with the voices that ended.
void Mixer::TakeRetract(const Command& command) {
    if (command.cue.frame < rendered_ || IsKept(command.cue.beat)) {
        Keep(command.cue.beat);
        return;
    }
    for (Voice& voice : voices_) {
        if (voice.state == Voice::State::Waiting && voice.beat == command.cue.beat)
            voice.state = Voice::State::Finished;
    }
}

void Mixer::TakeRetractFrom(const Command& command) {
    for (Voice& voice : voices_) {
        if (voice.state == Voice::State::Waiting && voice.beat != 0 && voice.beat >= command.cue.beat)
            voice.state = Voice::State::Finished;
    }
}

void Mixer::TakeLevels(const Command& command) {
    for (Voice& voice : voices_) {
        const bool active = voice.state == Voice::State::Waiting || voice.state == Voice::State::Playing;
        if (!active || voice.group != command.group)
            continue;
        voice.left = command.left;
        voice.right = command.right;
    }
}

bool Mixer::IsKept(quint64 beat) const {
    return beat != 0 && std::find(kept_.begin(), kept_.end(), beat) != kept_.end();
}

void Mixer::Keep(quint64 beat) {
    if (beat == 0 || IsKept(beat))
        return;
    // The slots form a ring of 32, so the 33rd beat kept overwrites the first. Zero marks an
    // unused slot, which is why beat 0 is never stored.
    kept_[nextKept_] = beat;
    nextKept_ = (nextKept_ + 1) % KeptBeats;
}

// A free voice; when all are busy the one that has sounded longest gives way.
Mixer::Voice* Mixer::FreeVoice() {
    Voice* oldest = nullptr;
    for (Voice& voice : voices_) {
        if (voice.state == Voice::State::Free)
            return &voice;
        if (voice.state == Voice::State::Playing && (!oldest || voice.start < oldest->start))
            oldest = &voice;
    }
    // The voice giving way is reported before it is handed over, since the caller overwrites its
    // id. Waiting voices are never taken, so nullptr also comes back when no voice is free or
    // playing.
    if (!oldest || !events_.Push(Event{Event::Kind::Finished, oldest->id, 0}))
        return nullptr;
    return oldest;
}

void Mixer::CutBy(const Voice& starting) {
    for (Voice& voice : voices_) {
        if (&voice == &starting || voice.group != starting.group)
            continue;
        // Of voices on the same frame the higher id wins: with ids 7 and 8 both at 500, voice 7
        // ends at 500, makes no sound and gets no Started event.
        const bool before =
            voice.start < starting.start || (voice.start == starting.start && voice.id < starting.id);
        const bool sounding = voice.state == Voice::State::Playing;
        const bool startingEarlier = voice.state == Voice::State::Waiting && before;
        if ((sounding && before) || startingEarlier)
            voice.end = std::min(voice.end, starting.start);
    }
}

void Mixer::Mix(Voice& voice, float* out, qint64 first, qint64 last) {
    if (voice.state == Voice::State::Waiting) {
        if (voice.start >= last)
            return;
        voice.state = Voice::State::Playing;
        voice.end = std::min(voice.end, voice.start + voice.length);
        if (voice.end > voice.start)
            events_.Push(Event{Event::Kind::Started, voice.id, voice.start});
    }
    if (voice.state != Voice::State::Playing)
        return;
    // With a block from 512 to 1024 and a voice of 200 frames starting at 600, `end` is 800,
    // writing begins 88 frames into `out`, and the voice finishes in this block.
    const qint64 from = std::max(first, voice.start);
    const qint64 to = std::min(last, voice.end);
    const float* in = voice.data + 2 * (from - voice.start);
    float* target = out + 2 * (from - first);
    for (qint64 frame = from; frame < to; ++frame) {
        *target++ += voice.left * *in++;
        *target++ += voice.right * *in++;
    }
    if (voice.end <= last)
        voice.state = Voice::State::Finished;
}

// While the event queue is full a voice stays Finished and is tried again after the next block, so
// its slot is not reused before its id has been reported.
void Mixer::ReportFinished() {
    for (Voice& voice : voices_) {
        if (voice.state == Voice::State::Finished && events_.Push(Event{Event::Kind::Finished, voice.id, 0}))
            voice.state = Voice::State::Free;
    }
}
