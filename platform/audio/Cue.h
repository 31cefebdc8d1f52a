#pragma once

#include <QtGlobal>

// When a voice starts: the output frame its first sample goes to, the beat it belongs to (so
// that a beat decided ahead can be taken back and decided again before it sounds), and the
// clock moment it stands for, kept for the record.
struct Cue {
    qint64 frame = 0;
    // 0: a voice of no beat, which cannot be taken back.
    quint64 beat = 0;
    // The beat this one replaces: the voice sounds only if taking that beat back succeeded.
    quint64 replaces = 0;
    double moment = 0;
};
