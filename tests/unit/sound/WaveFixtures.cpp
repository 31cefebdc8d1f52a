/*
 * Creates the wave files that the tests read, inside a temporary folder that is removed together
 * with the WaveFixtures object. Constant builds on Write, which encodes through libsndfile, while
 * Raw stores bytes unchanged and so can produce broken files. Write and Raw return the full path,
 * or an empty string if the file can't be opened.
 */
#include "WaveFixtures.h"

#include <QDir>
#include <QFile>
#include <sndfile.h>
#include <vector>

namespace {
QString ScratchTemplate() {
    const QString base = qEnvironmentVariable("TEST_DATA_DIR", QDir::tempPath());
    // QTemporaryDir creates only the last folder of its path, so the base has to exist beforehand.
    QDir().mkpath(base);
    return base + "/sound-XXXXXX";
}
} // namespace

WaveFixtures::WaveFixtures() : dir_(ScratchTemplate()) {}

QString WaveFixtures::Path(const QString& name) const {
    return dir_.filePath(name);
}

QString WaveFixtures::Write(const QString& name, int format, int channels, int rate, long frames,
                            const std::function<double(long, int)>& value) {
    const QString path = Path(name);
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return QString();
    // Samples are interleaved: in a stereo file, channel 1 of frame 3 lands at index 7.
    std::vector<double> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (long frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel)
            samples[static_cast<std::size_t>(frame * channels + channel)] = value(frame, channel);
    }
    sf_writef_double(file, samples.data(), frames);
    sf_close(file);
    return path;
}

QString WaveFixtures::Constant(const QString& name, double level, long frames) {
    return Write(name, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, frames,
                 [level](long, int) { return level; });
}

QString WaveFixtures::Raw(const QString& name, const QByteArray& bytes) {
    const QString path = Path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}
