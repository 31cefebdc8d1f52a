#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

// A scratch folder of wave files that the tests write themselves.
class WaveFixtures {
public:
    WaveFixtures();

    // Path of `name` inside the folder.
    QString Path(const QString& name) const;

    // Writes `frames` frames with libsndfile; `value(frame, channel)` gives each sample in
    // [-1, 1]. `format` is a libsndfile format such as SF_FORMAT_WAV | SF_FORMAT_PCM_16.
    QString Write(const QString& name, int format, int channels, int rate, long frames,
                  const std::function<double(long frame, int channel)>& value);

    // A 32-bit float stereo wave at 44.1 kHz holding `level` on both channels for `frames` frames.
    QString Constant(const QString& name, double level, long frames);

    // A file of the given bytes.
    QString Raw(const QString& name, const QByteArray& bytes);

private:
    QTemporaryDir dir_;
};
