#pragma once

#include <QString>

// A voice as the mixer started it: which sample, at what level, for which moment, and the
// output frame its first sample went to.
struct StartedVoice {
    QString path;
    long volume;
    long pan;
    double moment;
    qint64 startFrame;
};
