#include "audio/WaveDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <samplerate.h>
#include <sndfile.h>
#include <string_view>

namespace {
quint32 LittleEndian32(const char* bytes) {
    return qFromLittleEndian<quint32>(bytes);
}

// Walks the RIFF chunks up to the sample data and checks that the file holds all the data
// its header announces. libsndfile quietly shortens a cut-off file; we refuse it instead.
bool DataComplete(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    char header[12];
    if (file.read(header, 12) != 12 || std::string_view(header, 4) != "RIFF" ||
        std::string_view(header + 8, 4) != "WAVE")
        return false;
    qint64 position = 12;
    while (position + 8 <= size) {
        char chunk[8];
        if (!file.seek(position) || file.read(chunk, 8) != 8)
            return false;
        const qint64 length = LittleEndian32(chunk + 4);
        position += 8;
        if (std::string_view(chunk, 4) == "data")
            return length > 0 && position + length <= size;
        position += length + (length & 1);
    }
    return false;
}

bool SupportedEncoding(int format) {
    const int container = format & SF_FORMAT_TYPEMASK;
    if (container != SF_FORMAT_WAV && container != SF_FORMAT_WAVEX)
        return false;
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
        return true;
    default:
        return false;
    }
}

// Reads every frame as stereo float within [-1, 1]; false when the file gives fewer frames
// than it announced.
bool ReadStereo(SNDFILE* file, const SF_INFO& info, std::vector<float>& stereo) {
    std::vector<float> decoded(static_cast<std::size_t>(info.frames) *
                               static_cast<std::size_t>(info.channels));
    if (sf_readf_float(file, decoded.data(), info.frames) != info.frames)
        return false;
    stereo.resize(static_cast<std::size_t>(info.frames) * 2);
    for (std::size_t frame = 0; frame < static_cast<std::size_t>(info.frames); ++frame) {
        for (std::size_t channel = 0; channel < 2; ++channel) {
            const std::size_t source =
                frame * static_cast<std::size_t>(info.channels) + (info.channels == 1 ? 0 : channel);
            const float value = decoded[source];
            stereo[frame * 2 + channel] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
        }
    }
    return true;
}

bool Resample(std::vector<float>& stereo, int from, int to) {
    const double ratio = static_cast<double>(to) / from;
    const long inputFrames = static_cast<long>(stereo.size() / 2);
    std::vector<float> output(static_cast<std::size_t>(std::ceil(inputFrames * ratio) + 16) * 2);
    SRC_DATA data{};
    data.data_in = stereo.data();
    data.data_out = output.data();
    data.input_frames = inputFrames;
    data.output_frames = static_cast<long>(output.size() / 2);
    data.src_ratio = ratio;
    data.end_of_input = 1;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 2) != 0 || data.output_frames_gen <= 0)
        return false;
    output.resize(static_cast<std::size_t>(data.output_frames_gen) * 2);
    stereo = std::move(output);
    return true;
}
} // namespace

std::shared_ptr<const Sample> DecodeWave(const QString& path, int rate) {
    // A pipe or a device file could block forever or never end; only plain files are read.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable() || !DataComplete(path))
        return nullptr;

    SF_INFO format{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &format);
    if (!file)
        return nullptr;
    const bool usable = SupportedEncoding(format.format) && (format.channels == 1 || format.channels == 2) &&
                        format.samplerate >= WaveLimits::MinRate &&
                        format.samplerate <= WaveLimits::MaxRate && format.frames > 0 &&
                        format.frames <= static_cast<sf_count_t>(WaveLimits::MaxSeconds * format.samplerate);
    auto sample = std::make_shared<Sample>();
    const bool read = usable && ReadStereo(file, format, sample->frames);
    sf_close(file);
    if (!read)
        return nullptr;
    if (format.samplerate != rate && !Resample(sample->frames, format.samplerate, rate))
        return nullptr;
    sample->path = path;
    return sample;
}
