#include "audio/Mixer.h"

#include "audio/Decibels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// A moment further ahead than this is taken for a mistake and played at once, rather than
// holding a voice for hours.
constexpr double MaxAheadSeconds = 10;
} // namespace

Mixer::Mixer(int rate) : rate_(rate), clock_(rate) {}

quint64 Mixer::NewGroup() {
    return nextGroup_++;
}

bool Mixer::Play(std::shared_ptr<const Sample> sample, long volume, long pan, double moment, quint64 group) {
    Collect();
    if (!sample)
        return false;
    const Decibels::ChannelGains gains = Decibels::VoiceGains(volume, pan);
    const quint64 id = nextId_++;
    const Command command{Command::Kind::Play,  id,         group,       sample->frames.data(),
                          sample->FrameCount(), gains.left, gains.right, moment};
    if (!commands_.Push(command))
        return false;
    requests_.emplace(id, Request{std::move(sample), volume, pan, moment});
    return true;
}

void Mixer::SetLevels(quint64 group, long volume, long pan) {
    const Decibels::ChannelGains gains = Decibels::VoiceGains(volume, pan);
    commands_.Push(Command{Command::Kind::Levels, 0, group, nullptr, 0, gains.left, gains.right, 0});
}

void Mixer::Release(quint64 group) {
    commands_.Push(Command{Command::Kind::Release, 0, group, nullptr, 0, 0, 0, 0});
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

void Mixer::RenderLive(float* out, int frames, double now) {
    Render(out, frames, clock_.Update(now, rendered_));
}

void Mixer::Render(float* out, int frames, double origin) {
    std::fill(out, out + 2 * frames, 0.0f);
    TakeCommands();
    const qint64 first = rendered_;
    const qint64 last = first + frames;
    for (Voice& voice : voices_) {
        if (voice.state == Voice::State::Waiting)
            voice.start = StartFrame(voice.moment, origin, first);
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
            Voice* voice = FreeVoice();
            if (!voice)
                return;
            *voice = Voice{Voice::State::Waiting,
                           command->id,
                           command->group,
                           command->data,
                           command->length,
                           command->left,
                           command->right,
                           command->moment,
                           0,
                           std::numeric_limits<qint64>::max(),
                           false};
        } else {
            for (Voice& voice : voices_) {
                const bool active =
                    voice.state == Voice::State::Waiting || voice.state == Voice::State::Playing;
                if (!active || voice.group != command->group)
                    continue;
                if (command->kind == Command::Kind::Release) {
                    voice.released = true;
                } else {
                    voice.left = command->left;
                    voice.right = command->right;
                }
            }
        }
        commands_.Pop();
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

qint64 Mixer::StartFrame(double moment, double origin, qint64 first) const {
    const double target = (moment + OutputLatency - origin) * rate_ / 1000.0;
    if (!(target >= static_cast<double>(first)) ||
        target > static_cast<double>(first) + MaxAheadSeconds * rate_)
        return first;
    return std::llround(target);
}

void Mixer::CutBy(const Voice& starting) {
    for (Voice& voice : voices_) {
        const bool sameGroup = voice.group == starting.group;
        if (&voice == &starting || (!sameGroup && !voice.released))
            continue;
        // Voices of other groups that start on the same frame sound together: a released
        // buffer's voice is cut only by a voice that starts after it.
        const bool before =
            voice.start < starting.start || (sameGroup && voice.start == starting.start && voice.id < starting.id);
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
