#include "audio/WaveDecoder.h"

#include "PlainFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>
#include <samplerate.h>
#include <sndfile.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
quint32 LittleEndian32(const char* bytes) {
    return qFromLittleEndian<quint32>(bytes);
}

// The largest file the limits below can need: a minute of 64-bit stereo at the highest rate,
// with a megabyte to spare for other chunks.
constexpr qint64 MaxFileBytes =
    static_cast<qint64>(WaveLimits::MaxSeconds * WaveLimits::MaxRate) * 2 * 8 + (1 << 20);

// Closes the descriptor it holds as it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

// Opens the sample file at `path` as OpenPlainFile does, or gives -1 where its size is none a
// wave file within the limits can have.
int OpenSampleFile(const QString& path) {
    const int file = OpenPlainFile(path);
    struct stat status {};
    if (file >= 0 && (::fstat(file, &status) != 0 || status.st_size <= 0 || status.st_size > MaxFileBytes)) {
        ::close(file);
        return -1;
    }
    return file;
}

// Reads exactly `size` bytes at `offset`.
bool ReadAt(int file, char* bytes, std::size_t size, qint64 offset) {
    return ::pread(file, bytes, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Walks the RIFF chunks up to the sample data and checks that the file holds all the data
// its header announces. libsndfile quietly shortens a cut-off file; we refuse it instead.
bool DataComplete(int file) {
    struct stat status {};
    if (::fstat(file, &status) != 0)
        return false;
    const qint64 size = status.st_size;
    char header[12];
    if (!ReadAt(file, header, 12, 0) || std::string_view(header, 4) != "RIFF" ||
        std::string_view(header + 8, 4) != "WAVE")
        return false;
    qint64 position = 12;
    while (position + 8 <= size) {
        char chunk[8];
        if (!ReadAt(file, chunk, 8, position))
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

// Frames read or resampled between two looks at the cancel flag: a few milliseconds' work.
constexpr sf_count_t PieceFrames = 1 << 13;

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Reads every frame as stereo float within [-1, 1]; false when the file gives fewer frames
// than it announced, or when cancelled.
bool ReadStereo(SNDFILE* file, const SF_INFO& info, std::vector<float>& stereo,
                const std::atomic<bool>* cancel) {
    const auto channels = static_cast<std::size_t>(info.channels);
    std::vector<float> decoded(static_cast<std::size_t>(PieceFrames) * channels);
    // Reserved, not filled: the memory is touched piece by piece, between looks at the flag.
    stereo.reserve(static_cast<std::size_t>(info.frames) * 2);
    for (sf_count_t done = 0; done < info.frames;) {
        if (Cancelled(cancel))
            return false;
        const sf_count_t piece = std::min(PieceFrames, info.frames - done);
        if (sf_readf_float(file, decoded.data(), piece) != piece)
            return false;
        stereo.resize(static_cast<std::size_t>(done + piece) * 2);
        for (std::size_t frame = 0; frame < static_cast<std::size_t>(piece); ++frame) {
            for (std::size_t channel = 0; channel < 2; ++channel) {
                const float value = decoded[frame * channels + (channels == 1 ? 0 : channel)];
                stereo[(static_cast<std::size_t>(done) + frame) * 2 + channel] =
                    std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
            }
        }
        done += piece;
    }
    return true;
}

bool Resample(std::vector<float>& stereo, int from, int to, const std::atomic<bool>* cancel) {
    const double ratio = static_cast<double>(to) / from;
    const long inputFrames = static_cast<long>(stereo.size() / 2);
    const auto outputFrames = static_cast<long>(std::ceil(inputFrames * ratio) + 16);
    std::vector<float> output;
    output.reserve(static_cast<std::size_t>(outputFrames) * 2);
    int error = 0;
    SRC_STATE* state = src_new(SRC_SINC_MEDIUM_QUALITY, 2, &error);
    if (!state)
        return false;
    SRC_DATA data{};
    data.src_ratio = ratio;
    long read = 0;
    long written = 0;
    bool ok = true;
    for (;;) {
        if (Cancelled(cancel)) {
            ok = false;
            break;
        }
        const long piece = std::min<long>(PieceFrames, inputFrames - read);
        data.data_in = stereo.data() + 2 * read;
        data.input_frames = piece;
        data.output_frames = std::min<long>(PieceFrames, outputFrames - written);
        output.resize(static_cast<std::size_t>(written + data.output_frames) * 2);
        data.data_out = output.data() + 2 * written;
        data.end_of_input = read + piece == inputFrames ? 1 : 0;
        if (src_process(state, &data) != 0) {
            ok = false;
            break;
        }
        read += data.input_frames_used;
        written += data.output_frames_gen;
        const bool drained = data.end_of_input && data.output_frames_gen == 0;
        if (drained || written == outputFrames)
            break;
    }
    src_delete(state);
    if (!ok || written <= 0)
        return false;
    output.resize(static_cast<std::size_t>(written) * 2);
    stereo = std::move(output);
    return true;
}
} // namespace

std::shared_ptr<const Sample> DecodeWave(const QString& path, int rate, const std::atomic<bool>* cancel) {
    // A pipe or a device file could block forever or never end; only plain files are read,
    // all from the one descriptor that was checked.
    const Descriptor file(OpenSampleFile(path));
    if (file.Get() < 0 || !DataComplete(file.Get()))
        return nullptr;

    SF_INFO format{};
    SNDFILE* sound = sf_open_fd(file.Get(), SFM_READ, &format, SF_FALSE);
    if (!sound)
        return nullptr;
    const bool usable = SupportedEncoding(format.format) && (format.channels == 1 || format.channels == 2) &&
                        format.samplerate >= WaveLimits::MinRate &&
                        format.samplerate <= WaveLimits::MaxRate && format.frames > 0 &&
                        format.frames <= static_cast<sf_count_t>(WaveLimits::MaxSeconds * format.samplerate);
    auto sample = std::make_shared<Sample>();
    const bool read = usable && ReadStereo(sound, format, sample->frames, cancel);
    sf_close(sound);
    if (!read)
        return nullptr;
    if (format.samplerate != rate && !Resample(sample->frames, format.samplerate, rate, cancel))
        return nullptr;
    sample->path = path;
    return sample;
}
