#include "audio/SampleCache.h"

#include "CaseBlindPath.h"
#include "audio/WaveDecoder.h"

#include <QCoreApplication>
#include <filesystem>
#include <system_error>

namespace {
// Files up to this size (a second and a half of 16-bit stereo at 44.1 kHz) take a few
// milliseconds to decode and are decoded on the spot.
constexpr qint64 DecodeAtOnceBytes = 256 * 1024;
} // namespace

SampleCache& SampleCache::Instance() {
    static SampleCache* cache = new SampleCache;
    return *cache;
}

std::shared_ptr<const Sample> SampleCache::Get(const QString& path, int rate) {
    const std::filesystem::path file = CaseBlindPath(path).toStdString();
    std::error_code error;
    Version version;
    version.rate = rate;
    version.size = static_cast<qint64>(std::filesystem::file_size(file, error));
    if (!error)
        version.changed = std::filesystem::last_write_time(file, error).time_since_epoch().count();
    if (error) {
        entries_.remove(path);
        return nullptr;
    }
    Entry& entry = entries_[path];
    if (entry.version == version)
        return entry.decoding ? nullptr : entry.sample;
    entry.version = version;
    entry.sample = nullptr;
    if (version.size <= DecodeAtOnceBytes) {
        entry.decoding = false;
        entry.sample = DecodeWave(path, rate);
        return entry.sample;
    }
    entry.decoding = true;
    ++decoding_;
    workers_.start([this, path, version, round = round_] {
        std::shared_ptr<const Sample> sample = DecodeWave(path, version.rate, &cancel_);
        QMetaObject::invokeMethod(
            this, [=, this] { Decoded(path, version, round, sample); }, Qt::QueuedConnection);
    });
    return nullptr;
}

void SampleCache::Decoded(const QString& path, Version version, quint64 round,
                          std::shared_ptr<const Sample> sample) {
    if (round != round_)
        return; // given up by Stop
    --decoding_;
    const auto entry = entries_.find(path);
    if (entry == entries_.end() || !(entry->version == version))
        return; // the file changed again meanwhile; a newer decoding is under way or done
    entry->decoding = false;
    entry->sample = std::move(sample);
    emit Ready();
}

void SampleCache::Stop() {
    cancel_ = true;
    workers_.waitForDone();
    cancel_ = false;
    ++round_;
    decoding_ = 0;
    entries_.removeIf([](const auto& entry) { return entry.value().decoding; });
}

void SampleCache::WaitForDecoding() {
    while (decoding_ > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}
