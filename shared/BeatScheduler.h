#pragma once

#include "audio/AudioDevice.h"
#include "audio/Cue.h"

#include <QtGlobal>
#include <deque>
#include <functional>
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
// numbers to stream frames, which a tempo change bends at the moment of the change. Beats are
// decided up to Horizon ahead; a change of what a beat should sound like takes back the beats
// that have not been rendered yet and decides them again.
//
// UI thread only. Free of widgets: the window decides what a beat sounds like and shows it.
class BeatScheduler {
public:
    // How far ahead beats are decided: longer than the window can be kept from running.
    static constexpr double Horizon = 1000;

    struct Beat {
        qint64 number = 0; // 1: the first beat after START
        qint64 frame = 0;
        double moment = 0;   // clock time it is heard
        double interval = 0; // milliseconds since the beat before (or since START)
        quint64 id = 0;
        BeatMark mark;
    };
    // Plays a beat's samples at the cue and tells what to show for it.
    using Decide = std::function<BeatMark(const Cue&)>;
    // Beats from `mark` on are decided again: the bar goes back to that beat.
    using Rewind = std::function<void(const BeatMark&)>;

    BeatScheduler(Decide decide, Rewind rewind);

    // A run starts on `device` at clock time `moment`, one beat every `interval` milliseconds.
    void Start(AudioDevice* device, double moment, double interval);
    // The run ends: beats not yet rendered are taken back.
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
    // Beats since START at `now`, with fractions: the pendulum is upright on whole numbers.
    double Swing(double now) const;

private:
    // A straight piece of the run: beat number `beat` (with fractions) is heard on `frame`.
    struct Segment {
        double frame = 0;
        double beat = 0;
        double framesPerBeat = 1;
    };
    const Segment& SegmentAt(double beat) const;
    qint64 FrameOf(qint64 number) const;
    // Takes back the decided beats from `from` on and decides them again on their frames as
    // the run now places them; the bar goes back to the first of them.
    void DecideAgainFrom(std::deque<Beat>::iterator from);
    // Decides beat `number`, replacing `replaces` (0: none).
    Beat DecideBeat(qint64 number, quint64 replaces);
    // The first frame on which a beat can still be taken back.
    double OpenFrame() const;
    // The first decided beat that can still be taken back.
    std::deque<Beat>::iterator FirstOpen();

    Decide decide_;
    Rewind rewind_;
    AudioDevice* device_ = nullptr;
    Segment current_;
    Segment previous_;
    bool bent_ = false;
    double startMoment_ = 0;
    qint64 nextNumber_ = 1;
    quint64 nextId_ = 1;
    // Decided and not yet heard.
    std::deque<Beat> pending_;
    // The last beat heard (or START), for the interval of the next.
    double lastHeard_ = 0;
};
