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

bool Mixer::Play(std::shared_ptr<const Sample> sample, long volume, long pan, const Cue& cue, quint64 group) {
    Collect();
    if (!sample)
        return false;
    const Decibels::ChannelGains gains = Decibels::VoiceGains(volume, pan);
    const quint64 id = nextId_++;
    const Command command{Command::Kind::Play,  id,         group,       sample->frames.data(),
                          sample->FrameCount(), gains.left, gains.right, cue};
    if (!commands_.Push(command))
        return false;
    requests_.emplace(id, Request{std::move(sample), volume, pan, cue.moment});
    return true;
}

void Mixer::Retract(quint64 beat, qint64 frame) {
    Cue cue;
    cue.beat = beat;
    cue.frame = frame;
    commands_.Push(Command{Command::Kind::Retract, 0, 0, nullptr, 0, 0, 0, cue});
}

void Mixer::SetLevels(quint64 group, long volume, long pan) {
    const Decibels::ChannelGains gains = Decibels::VoiceGains(volume, pan);
    commands_.Push(Command{Command::Kind::Levels, 0, group, nullptr, 0, gains.left, gains.right, Cue{}});
}

void Mixer::Collect() {
    while (const Event* event = events_.Front()) {
        const auto request = requests_.find(event->id);
        if (request != requests_.end()) {
            if (event->kind == Event::Kind::Finished) {
                requests_.erase(request);
            } else if (keepLog_) {
                const Request& r = request->second;
                startLog_.push_back({r.sample->path, r.volume, r.pan, r.moment, event->frame});
            }
        }
        events_.Pop();
    }
}

void Mixer::Render(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    TakeCommands();
    const qint64 first = rendered_;
    const qint64 last = first + frames;
    for (Voice& voice : voices_) {
        if (voice.state == Voice::State::Waiting && voice.start < first)
            voice.start = first;
    }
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

void Mixer::TakeCommands() {
    while (const Command* command = commands_.Front()) {
        if (command->kind == Command::Kind::Play) {
            if (command->cue.replaces != 0 && command->cue.replaces == keptBeat_) {
                events_.Push(Event{Event::Kind::Finished, command->id, 0});
            } else if (Voice* voice = FreeVoice()) {
                TakePlay(*command, *voice);
            } else {
                return;
            }
        } else if (command->kind == Command::Kind::Retract) {
            TakeRetract(*command);
        } else {
            for (Voice& voice : voices_) {
                const bool active =
                    voice.state == Voice::State::Waiting || voice.state == Voice::State::Playing;
                if (!active || voice.group != command->group)
                    continue;
                voice.left = command->left;
                voice.right = command->right;
            }
        }
        commands_.Pop();
    }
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
// frame has been rendered keeps sounding, and its replacements will be dropped.
void Mixer::TakeRetract(const Command& command) {
    if (command.cue.frame < rendered_) {
        keptBeat_ = command.cue.beat;
        return;
    }
    for (Voice& voice : voices_) {
        if (voice.state == Voice::State::Waiting && voice.beat == command.cue.beat &&
            events_.Push(Event{Event::Kind::Finished, voice.id, 0}))
            voice.state = Voice::State::Free;
    }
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
    if (!oldest || !events_.Push(Event{Event::Kind::Finished, oldest->id, 0}))
        return nullptr;
    return oldest;
}

void Mixer::CutBy(const Voice& starting) {
    for (Voice& voice : voices_) {
        if (&voice == &starting || voice.group != starting.group)
            continue;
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

void Mixer::ReportFinished() {
    for (Voice& voice : voices_) {
        if (voice.state == Voice::State::Finished && events_.Push(Event{Event::Kind::Finished, voice.id, 0}))
            voice.state = Voice::State::Free;
    }
}
