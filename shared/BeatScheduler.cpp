#include "BeatScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
// A beat this close ahead of the frames the audio thread has taken up is left as it is: it may
// be taken up before its replacement arrives.
constexpr double SafetyMilliseconds = 20;
// Requests one beat may take in the mixer's queue: its take-back, and the levels and voice of
// each of its samples.
constexpr std::size_t BeatRequests = 16;
// Kept free for the take-back of STOP.
constexpr std::size_t StopRequests = 1;
} // namespace

BeatScheduler::BeatScheduler(Decide decide, Rewind rewind)
    : decide_(std::move(decide)), rewind_(std::move(rewind)) {}

void BeatScheduler::Start(std::shared_ptr<AudioDevice> device, double moment, double interval) {
    Stop();
    if (!device)
        return;
    device_ = std::move(device);
    device_->Wake();
    startMoment_ = moment;
    interval_ = interval;
    placed_ = false;
    nextNumber_ = 1;
    firstId_ = nextId_;
    caughtUpAt_ = -1;
    Place();
}

void BeatScheduler::Stop() {
    if (!device_)
        return;
    if (placed_)
        device_->Voices().RetractFrom(firstId_);
    pending_.clear();
    wantedInterval_.reset();
    againWanted_ = false;
    placed_ = false;
    device_->Rest();
    device_.reset();
}

bool BeatScheduler::Place() {
    if (placed_)
        return true;
    if (!device_->Known())
        return false;
    const double framesPerBeat = interval_ * device_->Voices().Rate() / 1000;
    const double first = std::max(device_->FrameAt(startMoment_) + framesPerBeat, std::ceil(OpenFrame()));
    segments_.assign(1, Segment{first, 1, framesPerBeat});
    lastHeardFrame_ = first - framesPerBeat;
    placed_ = true;
    return true;
}

const BeatScheduler::Segment& BeatScheduler::SegmentAt(double beat) const {
    const auto after = std::find_if(segments_.begin() + 1, segments_.end(),
                                    [&](const Segment& segment) { return segment.beat > beat; });
    return *(after - 1);
}

const BeatScheduler::Segment& BeatScheduler::SegmentHeardOn(double frame) const {
    const auto after = std::find_if(segments_.begin() + 1, segments_.end(),
                                    [&](const Segment& segment) { return segment.frame > frame; });
    return *(after - 1);
}

void BeatScheduler::DropPassedSegments(double now) {
    const double frame = HeardFrame(now);
    while (segments_.size() > 1 && segments_[1].frame <= frame)
        segments_.pop_front();
}

qint64 BeatScheduler::FrameOf(qint64 number) const {
    const Segment& segment = SegmentAt(static_cast<double>(number));
    return std::llround(segment.frame + (static_cast<double>(number) - segment.beat) * segment.framesPerBeat);
}

double BeatScheduler::HeardFrame(double now) const {
    return std::min(device_->FrameAt(now), static_cast<double>(device_->Rendered()));
}

double BeatScheduler::SwingAt(double frame) const {
    const Segment& segment = SegmentHeardOn(frame);
    return std::max(0.0, segment.beat + (frame - segment.frame) / segment.framesPerBeat);
}

double BeatScheduler::Swing(double now) const {
    if (!device_ || !placed_)
        return 0;
    return SwingAt(HeardFrame(now));
}

BeatScheduler::Beat BeatScheduler::DecideBeat(qint64 number, quint64 replaces) {
    Mixer& mixer = device_->Voices();
    const quint64 refused = mixer.Refused();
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
    // Not all of it was queued: it is taken back and decided again with a later block.
    if (mixer.Refused() != refused)
        againWanted_ = true;
    return beat;
}

bool BeatScheduler::HasRoom(std::size_t beats) const {
    return device_->Voices().Room() >= beats * BeatRequests + StopRequests;
}

void BeatScheduler::DecideAhead(double now) {
    if (!device_ || !Place())
        return;
    DropPassedSegments(now);
    CatchUp(now);
    double last = device_->FrameAt(now + Horizon);
    // A suspended sink holds the run: nothing is decided beyond Horizon after the frames rendered.
    if (device_->SinkSuspended()) {
        const double rate = device_->Voices().Rate();
        last = std::min(last, static_cast<double>(device_->Rendered()) + Horizon * rate / 1000);
    }
    while (static_cast<double>(FrameOf(nextNumber_)) <= last && HasRoom(1)) {
        pending_.push_back(DecideBeat(nextNumber_, 0));
        ++nextNumber_;
    }
}

double BeatScheduler::OpenFrame() const {
    return static_cast<double>(device_->Voices().Claimed()) +
           SafetyMilliseconds * device_->Voices().Rate() / 1000;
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
        if (!device_->Voices().Retract(beat->id, beat->frame)) {
            againWanted_ = true;
            return;
        }
        *beat = DecideBeat(beat->number, beat->id);
    }
}

void BeatScheduler::DecideAgain(double now) {
    if (!device_ || !placed_)
        return;
    againWanted_ = true;
    DecideAhead(now);
}

void BeatScheduler::CatchUp(double now) {
    if (!wantedInterval_ && !againWanted_)
        return;
    const qint64 rendered = device_->Rendered();
    if (rendered == caughtUpAt_ || !HasRoom(pending_.size()))
        return;
    caughtUpAt_ = rendered;
    auto from = pending_.end();
    if (wantedInterval_) {
        const qint64 firstMoving = Bend(*wantedInterval_, now);
        wantedInterval_.reset();
        from = std::find_if(pending_.begin(), pending_.end(),
                            [&](const Beat& beat) { return beat.number >= firstMoving; });
    }
    if (std::exchange(againWanted_, false))
        from = std::min(from, FirstOpen());
    DecideAgainFrom(from);
}

void BeatScheduler::SetInterval(double interval, double now) {
    if (!device_)
        return;
    if (!placed_) {
        interval_ = interval;
        return;
    }
    wantedInterval_ = interval;
    DecideAhead(now);
}

qint64 BeatScheduler::Bend(double interval, double now) {
    const double framesPerBeat = interval * device_->Voices().Rate() / 1000;
    const double frame = HeardFrame(now);
    const double swing = SwingAt(frame);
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
    // The new piece replaces whatever the run held from its frame on.
    while (!segments_.empty() && segments_.back().frame >= bent.frame)
        segments_.pop_back();
    segments_.push_back(bent);
    return firstMoving;
}

std::vector<BeatScheduler::Beat> BeatScheduler::Heard(double now) {
    std::vector<Beat> heard;
    if (!device_ || !placed_)
        return heard;
    const double frame = device_->FrameAt(now);
    const qint64 rendered = device_->Rendered();
    while (!pending_.empty() && static_cast<double>(pending_.front().frame) <= frame &&
           pending_.front().frame < rendered) {
        Beat beat = pending_.front();
        pending_.pop_front();
        // Counted in frames, so that a new line from frames to clock time makes no false
        // interval.
        beat.interval =
            device_->MomentOf(static_cast<double>(beat.frame)) - device_->MomentOf(lastHeardFrame_);
        lastHeardFrame_ = static_cast<double>(beat.frame);
        heard.push_back(beat);
    }
    return heard;
}
