#include "audio/SampleCache.h"

#include "WaveFixtures.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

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
