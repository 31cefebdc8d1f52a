#include "BeatScheduler.h"

#include <algorithm>
#include <cmath>

namespace {
// A beat this close ahead of the rendered frames is left as it is: the audio thread may take
// it up before its replacement arrives.
constexpr double SafetyMilliseconds = 20;
} // namespace

BeatScheduler::BeatScheduler(Decide decide, Rewind rewind)
    : decide_(std::move(decide)), rewind_(std::move(rewind)) {}

void BeatScheduler::Start(AudioDevice* device, double moment, double interval) {
    Stop();
    if (!device)
        return;
    device_ = device;
    const double rate = device->Voices().Rate();
    current_ = Segment{device->FrameAt(moment), 0, interval * rate / 1000};
    bent_ = false;
    startMoment_ = moment;
    lastHeard_ = moment;
    nextNumber_ = 1;
}

void BeatScheduler::Stop() {
    if (!device_)
        return;
    for (const Beat& beat : pending_)
        device_->Voices().Retract(beat.id, beat.frame);
    pending_.clear();
    device_ = nullptr;
}

const BeatScheduler::Segment& BeatScheduler::SegmentAt(double beat) const {
    return bent_ && beat < current_.beat ? previous_ : current_;
}

qint64 BeatScheduler::FrameOf(qint64 number) const {
    const Segment& segment = SegmentAt(static_cast<double>(number));
    return std::llround(segment.frame + (static_cast<double>(number) - segment.beat) * segment.framesPerBeat);
}

double BeatScheduler::Swing(double now) const {
    if (!device_)
        return 0;
    const double frame = device_->FrameAt(now);
    const Segment& segment = bent_ && frame < current_.frame ? previous_ : current_;
    return std::max(0.0, segment.beat + (frame - segment.frame) / segment.framesPerBeat);
}

BeatScheduler::Beat BeatScheduler::DecideBeat(qint64 number, quint64 replaces) {
    Beat beat;
    beat.number = number;
    beat.frame = FrameOf(number);
    beat.moment = device_->MomentOf(static_cast<double>(beat.frame));
    beat.id = nextId_++;
    Cue cue;
    cue.frame = beat.frame;
    cue.beat = beat.id;
    cue.replaces = replaces;
    cue.moment = beat.moment;
    beat.mark = decide_(cue);
    return beat;
}

void BeatScheduler::DecideAhead(double now) {
    if (!device_)
        return;
    while (device_->MomentOf(static_cast<double>(FrameOf(nextNumber_))) <= now + Horizon) {
        pending_.push_back(DecideBeat(nextNumber_, 0));
        ++nextNumber_;
    }
}

double BeatScheduler::OpenFrame() const {
    return static_cast<double>(device_->Rendered()) + SafetyMilliseconds * device_->Voices().Rate() / 1000;
}

std::deque<BeatScheduler::Beat>::iterator BeatScheduler::FirstOpen() {
    const double openFrame = OpenFrame();
    return std::find_if(pending_.begin(), pending_.end(),
                        [&](const Beat& beat) { return static_cast<double>(beat.frame) >= openFrame; });
}

void BeatScheduler::DecideAgainFrom(std::deque<Beat>::iterator from) {
    if (from == pending_.end())
        return;
    rewind_(from->mark);
    // Each beat is taken back just before its replacement is queued, so that the mixer drops
    // the replacement of a beat it could not take back.
    for (auto beat = from; beat != pending_.end(); ++beat) {
        device_->Voices().Retract(beat->id, beat->frame);
        *beat = DecideBeat(beat->number, beat->id);
    }
}

void BeatScheduler::DecideAgain(double now) {
    if (!device_)
        return;
    DecideAgainFrom(FirstOpen());
    DecideAhead(now);
}

void BeatScheduler::SetInterval(double interval, double now) {
    if (!device_)
        return;
    const double framesPerBeat = interval * device_->Voices().Rate() / 1000;
    const double frame = device_->FrameAt(now);
    const double swing = Swing(now);
    const auto next = static_cast<qint64>(std::floor(swing)) + 1;
    const auto open = FirstOpen();
    const qint64 firstOpen = open != pending_.end() ? open->number : nextNumber_;
    Segment bent;
    qint64 firstMoving = 0;
    if (firstOpen <= next && frame + (static_cast<double>(next) - swing) * framesPerBeat >= OpenFrame()) {
        // The swing goes on from where it is, at the new pace.
        bent = Segment{frame, swing, framesPerBeat};
        firstMoving = next;
    } else {
        // The next beat is too near to move: it sounds where it was, and the new pace starts
        // there.
        const qint64 anchor = std::max(next, firstOpen - 1);
        bent = Segment{static_cast<double>(FrameOf(anchor)), static_cast<double>(anchor), framesPerBeat};
        firstMoving = anchor + 1;
    }
    previous_ = current_;
    current_ = bent;
    bent_ = true;
    DecideAgainFrom(std::find_if(pending_.begin(), pending_.end(),
                                 [&](const Beat& beat) { return beat.number >= firstMoving; }));
    DecideAhead(now);
}

std::vector<BeatScheduler::Beat> BeatScheduler::Heard(double now) {
    std::vector<Beat> heard;
    if (!device_)
        return heard;
    const double frame = device_->FrameAt(now);
    while (!pending_.empty() && static_cast<double>(pending_.front().frame) <= frame) {
        Beat beat = pending_.front();
        pending_.pop_front();
        beat.interval = beat.moment - lastHeard_;
        lastHeard_ = beat.moment;
        heard.push_back(beat);
    }
    return heard;
}
