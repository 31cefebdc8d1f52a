#pragma once

#include "audio/AudioDevice.h"
#include "audio/Cue.h"

#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a window shows for a beat: its number in the bar and whether it is accented.
struct BeatMark {
    qint16 number = 0;
    bool accented = false;
};

// Decides when the beats of a run sound, counted in frames of the output stream, and has each
// beat's samples queued ahead of time, so that nothing the window does can move or lose a beat.
//
// The pendulum passes the vertical on every beat: the run is a straight line from beat
// numbers to stream frames, which a tempo change bends at the moment of the change. The line
// is laid once the device knows when its frames are heard: the first beat one interval after
// START or, where the output's latency has already rendered that frame, on the earliest frame
// still to be rendered, the pendulum upright until its swing leads there.
//
// Beats are decided up to Horizon ahead of what is heard. While the sink is suspended the run
// holds, and deciding pauses Horizon beyond what has been rendered. While the server or the
// program stands still otherwise, the beats go on along the line and are decided as their
// moments near, so that those due just after it are queued before the stream takes frames
// again; the ones it played past as silence are left out whole. A beat counts as heard once its
// frame has been rendered and its moment has come. A change of what a beat should sound like,
// or of the tempo, takes back the decided beats not yet taken up for rendering and decides them
// again: at most once per audio block, and only when the mixer's queue has room for all of it;
// otherwise the old beats stay and it is tried again with the next block.
//
// UI thread only. Free of widgets: the window decides what a beat sounds like and shows it.
class BeatScheduler {
public:
    // How far ahead beats are decided: longer than the window can be kept from running (a
    // desktop that swaps or a debugger that stops the thread for a second loses no beat).
    static constexpr double Horizon = 2000;

    struct Beat {
        qint64 number = 0; // 1: the first beat after START
        qint64 frame = 0;
        double moment = 0;   // clock time it is heard
        double interval = 0; // milliseconds since the beat before (or since the swing began)
        quint64 id = 0;
        BeatMark mark;
    };
    // Plays a beat's samples at the cue and tells what to show for it.
    using Decide = std::function<BeatMark(const Cue&)>;
    // Beats from `mark` on are decided again: the bar goes back to that beat.
    using Rewind = std::function<void(const BeatMark&)>;

    BeatScheduler(Decide decide, Rewind rewind);

    // A run starts on `device` at clock time `moment`, one beat every `interval` milliseconds;
    // the device is woken. The run holds the device until it ends, so that a device the
    // program's output replaces or closes meanwhile (AudioOutput::Install, Reset) stays there
    // to be asked and to take the run's beats back; a closed one renders nothing more.
    void Start(std::shared_ptr<AudioDevice> device, double moment, double interval);
    // The run ends: every beat of it not yet started is taken back in one request, and the
    // device may rest.
    void Stop();
    bool Running() const { return device_ != nullptr; }

    // From now on a beat every `interval` milliseconds. The pendulum swings on from where it
    // is; a beat already rendered still sounds where it was.
    void SetInterval(double interval, double now);
    // Decides the beats heard up to Horizon after `now`.
    void DecideAhead(double now);
    // What the beats should sound like has changed: beats not yet rendered are decided again.
    void DecideAgain(double now);
    // The decided beats heard by `now` that were not returned before, oldest first.
    std::vector<Beat> Heard(double now);
    // Beats since the swing began at `now`, with fractions: the pendulum is upright on whole
    // numbers, and at 0 until the run is laid and its swing begins.
    double Swing(double now) const;

private:
    // A straight piece of the run: beat number `beat` (with fractions) is heard on `frame`.
    struct Segment {
        double frame = 0;
        double beat = 0;
        double framesPerBeat = 1;
    };
    // Lays the run once the device's timing is known; false until then.
    bool Place();
    // The piece that places beat number `beat`, and the one the pendulum follows on `frame`.
    const Segment& SegmentAt(double beat) const;
    const Segment& SegmentHeardOn(double frame) const;
    // Forgets the pieces of the run that the frame heard at `now` has passed.
    void DropPassedSegments(double now);
    qint64 FrameOf(qint64 number) const;
    // The frame heard at `now`, but none the stream has not rendered yet.
    double HeardFrame(double now) const;
    double SwingAt(double frame) const;
    // Carries out the tempo change and the deciding again asked for, if the time has come.
    void CatchUp(double now);
    // Bends the run at `now` to a beat every `interval` milliseconds; returns the number of
    // the first beat that moves.
    qint64 Bend(double interval, double now);
    // Takes back the decided beats from `from` on and decides them again on their frames as
    // the run now places them; the bar goes back to the first of them.
    void DecideAgainFrom(std::deque<Beat>::iterator from);
    // Decides beat `number`, replacing `replaces` (0: none).
    Beat DecideBeat(qint64 number, quint64 replaces);
    // The first frame on which a beat can still be taken back.
    double OpenFrame() const;
    // The first decided beat that can still be taken back.
    std::deque<Beat>::iterator FirstOpen();
    // Whether the mixer's queue takes `beats` beats decided again, and the take-back of STOP.
    bool HasRoom(std::size_t beats) const;

    Decide decide_;
    Rewind rewind_;
    std::shared_ptr<AudioDevice> device_;
    bool placed_ = false;
    double startMoment_ = 0;
    double interval_ = 0;
    // The run's pieces, in the order of their frames and beats, from the one the heard frame is
    // in: a tempo change may start its piece at a beat still to come, and changes that follow
    // before that beat is heard each start one of their own.
    std::deque<Segment> segments_;
    qint64 nextNumber_ = 1;
    quint64 nextId_ = 1;
    // The first beat id of the run: STOP takes back every voice from it on.
    quint64 firstId_ = 1;
    // Decided and not yet heard.
    std::deque<Beat> pending_;
    // The frame of the last beat heard (or where the swing began), for the interval of the next.
    double lastHeardFrame_ = 0;
    // Asked for and not yet carried out.
    std::optional<double> wantedInterval_;
    bool againWanted_ = false;
    // Frames rendered when the beats were last decided again.
    qint64 caughtUpAt_ = -1;
};
