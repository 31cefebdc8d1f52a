#pragma once

#include "audio/Mixer.h"

// Where the mixed voices go: a sound card stream or, in tests, memory.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // UI thread only. The mixer this device sounds.
    virtual Mixer& Voices() = 0;

    // Any thread. The frame of the stream heard at `moment` (milliseconds of the platform
    // clock), with fractions, and the other way round.
    virtual double FrameAt(double moment) const = 0;
    virtual double MomentOf(double frame) const = 0;
    // UI thread only. Frames rendered so far: a beat before this frame has gone to the sound
    // card, or was left out because the stream had played past it. While the sink does not
    // take any (it was suspended), the count stands still. A device that renders only when
    // asked (OfflineDevice) renders here.
    virtual qint64 Rendered() = 0;
    // UI thread only. Whether FrameAt and MomentOf rest on a report from the stream as it plays
    // now. False from a Wake that finds the stream stopped, and from the opening of a new
    // stream, until the stream's first report after it has begun to play; FrameAt and MomentOf
    // meanwhile go on along the line last known.
    virtual bool Known() = 0;
    // Any thread. Whether the sink has stopped taking frames on purpose (the server suspended
    // it): the run holds where it stands until the sink takes frames again. A server or a
    // program that stands still otherwise lets the moments of the frames go on.
    virtual bool SinkSuspended() const = 0;

    // UI thread only. Sound is wanted from now on: a stream that was stopped for the rest is
    // started again.
    virtual void Wake() = 0;
    // UI thread only. No sound is wanted for now: once the stream has played out what it holds,
    // it may stop, so that the sound card can sleep. The next Wake starts it again.
    virtual void Rest() = 0;
    // UI thread only. Ends the device's threads; nothing more is rendered or heard. Called
    // before the program ends, while the clock and everything else they read still exist.
    virtual void Close() = 0;
};
