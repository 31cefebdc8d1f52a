#include "audio/SampleCache.h"

#include "WaveFixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Asks the cache on a thread of its own, the test thread standing still meanwhile. An answer
// still awaited after two seconds may never come: the test program then ends as failed.
std::shared_ptr<const Sample> GetOrGiveUp(const QString& path) {
    std::future<std::shared_ptr<const Sample>> asking =
        std::async(std::launch::async, [path] { return SampleCache::Instance().Get(path, 44100); });
    if (asking.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: asking for %s still waits after two seconds\n",
                     QFile::encodeName(path).constData());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    return asking.get();
}
} // namespace

// A large file is decoded on a worker thread: asking for it gives nothing until it is ready,
// which Ready announces; a file that changes is decoded again, and one that does not is not.
TEST(SampleCacheTest, LargeFilesAreDecodedInTheBackgroundAndAgainWhenTheyChange) {
    WaveFixtures fixtures;
    SampleCache& cache = SampleCache::Instance();
    cache.WaitForDecoding(); // whatever other tests left decoding
    QSignalSpy ready(&cache, &SampleCache::Ready);
    const QString large = fixtures.Constant("Large.wav", 0.5, 200000);
    EXPECT_EQ(cache.Get(large, 44100), nullptr) << "still being decoded";
    cache.WaitForDecoding();
    EXPECT_EQ(ready.count(), 1);
    const std::shared_ptr<const Sample> first = cache.Get(large, 44100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->FrameCount(), 200000);
    EXPECT_FLOAT_EQ(first->frames[0], 0.5f);
    EXPECT_EQ(cache.Get(large, 44100), first) << "an unchanged file is not decoded again";

    fixtures.Constant("Large.wav", 0.25, 200001);
    EXPECT_EQ(cache.Get(large, 44100), nullptr);
    cache.WaitForDecoding();
    const std::shared_ptr<const Sample> second = cache.Get(large, 44100);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->frames[0], 0.25f);

    // A small file is there at once; a missing one is not there at all.
    const QString small = fixtures.Constant("Small.wav", 0.5, 1000);
    EXPECT_NE(cache.Get(small, 44100), nullptr);
    EXPECT_EQ(cache.Get(fixtures.Path("Missing.wav"), 44100), nullptr);
    EXPECT_EQ(ready.count(), 2);
}

// Stop gives up the decoding under way at once: its result never arrives, and the file is
// decoded anew when asked for again.
TEST(SampleCacheTest, StopGivesUpTheDecodingUnderWay) {
    WaveFixtures fixtures;
    SampleCache& cache = SampleCache::Instance();
    cache.WaitForDecoding();
    QSignalSpy ready(&cache, &SampleCache::Ready);
    const QString large = fixtures.Constant("Stopped.wav", 0.5, 300000);
    EXPECT_EQ(cache.Get(large, 48000), nullptr);
    cache.Stop();
    cache.WaitForDecoding();
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 0) << "a stopped decoding sends nothing";
    EXPECT_EQ(cache.Get(large, 48000), nullptr) << "decoded anew";
    cache.WaitForDecoding();
    EXPECT_EQ(ready.count(), 1);
    const std::shared_ptr<const Sample> sample = cache.Get(large, 48000);
    ASSERT_NE(sample, nullptr);
    EXPECT_NEAR(sample->FrameCount(), 300000.0 * 48000 / 44100, 2);
}

// A sample's file put aside for a pipe or a link to a device file gives nothing at once; the
// file that comes back after is heard.
TEST(SampleCacheTest, AFileReplacedByAPipeOrADeviceGivesNothingAtOnce) {
    WaveFixtures fixtures;
    SampleCache::Instance().WaitForDecoding();
    const QString path = fixtures.Constant("Swapped.wav", 0.5, 1000);
    const std::shared_ptr<const Sample> first = GetOrGiveUp(path);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->frames[0], 0.5f);
    const QByteArray name = QFile::encodeName(path);
    const QByteArray spare = QFile::encodeName(fixtures.Path("spare"));
    for (const char* what : {"a pipe", "a link to /dev/zero"}) {
        SCOPED_TRACE(what);
        const bool pipe = std::string_view(what) == "a pipe";
        ASSERT_EQ(pipe ? ::mkfifo(spare.constData(), 0600) : ::symlink("/dev/zero", spare.constData()), 0);
        ASSERT_EQ(::rename(spare.constData(), name.constData()), 0);
        EXPECT_EQ(GetOrGiveUp(path), nullptr);
        ASSERT_TRUE(QFile::remove(path));
    }
    fixtures.Constant("Swapped.wav", 0.25, 1000);
    const std::shared_ptr<const Sample> back = GetOrGiveUp(path);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->frames[0], 0.25f);
}

// A sample asked for by a name that differs from its file's only in letter case is heard, and
// heard anew when that file changes.
TEST(SampleCacheTest, AFileNamedInAnotherCaseIsFoundAndWatched) {
    WaveFixtures fixtures;
    SampleCache::Instance().WaitForDecoding();
    fixtures.Constant("CASED.WAV", 0.5, 1000);
    const QString asked = fixtures.Path("Cased.wav");
    const std::shared_ptr<const Sample> first = GetOrGiveUp(asked);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->frames[0], 0.5f);
    fixtures.Constant("CASED.WAV", 0.25, 2000);
    const std::shared_ptr<const Sample> changed = GetOrGiveUp(asked);
    ASSERT_NE(changed, nullptr);
    EXPECT_FLOAT_EQ(changed->frames[0], 0.25f);
}
