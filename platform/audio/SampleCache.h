#pragma once

#include "audio/Sample.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

// Decoded wave files, read again whenever a file's size or time of change is not what it was.
// Small files are decoded at once; a large one is decoded on a worker thread so that neither
// the window nor a beat waits for it, and Ready says when it can be had.
class SampleCache : public QObject {
    Q_OBJECT

public:
    static SampleCache& Instance();

    // UI thread only. The file at `path` decoded for `rate`; nullptr when it cannot be decoded,
    // or while it is being decoded in the background.
    std::shared_ptr<const Sample> Get(const QString& path, int rate);

    // UI thread only, for tests. Returns once no file is being decoded and Ready has been sent.
    void WaitForDecoding();

    // UI thread only. Ends every decoding under way within a few milliseconds and forgets the
    // files it was for: a later Get decodes them anew. Called before the program ends.
    void Stop();

signals:
    // A file decoded in the background can now be had.
    void Ready();

private:
    // What identifies one version of a file.
    struct Version {
        qint64 size = -1;
        qint64 changed = 0;
        int rate = 0;
        bool operator==(const Version&) const = default;
    };
    struct Entry {
        Version version;
        std::shared_ptr<const Sample> sample;
        bool decoding = false;
    };

    SampleCache() = default;
    void Decoded(const QString& path, Version version, quint64 round, std::shared_ptr<const Sample> sample);

    QHash<QString, Entry> entries_;
    int decoding_ = 0;
    // The workers, which give up when `cancel_` is set. A decoding started before the last Stop
    // belongs to an older round and its result is not taken.
    QThreadPool workers_;
    std::atomic<bool> cancel_{false};
    quint64 round_ = 0;
};
