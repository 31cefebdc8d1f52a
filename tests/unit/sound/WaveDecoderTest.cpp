/*
 * Writes wave files, well-formed, damaged or out of range, and checks what DecodeWave makes of
 * them: interleaved stereo at the asked rate, or null. Most content is the tone from Tone, which
 * can be computed for any moment, so decoded frames are compared with the formula and not with
 * stored data. Paths that could block a reader, such as pipes and devices, go through
 * DecodeOrGiveUp, which bounds the wait. The limits are pinned from both sides: rates of 8000 and
 * 192000 and a length of 60 seconds pass, while values beyond them fail.
 */
#include "audio/WaveDecoder.h"

#include "WaveFixtures.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <numbers>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int DeviceRate = 44100;

// A 100 Hz tone: left at 0.5, right at -0.25 (mono files carry the left one).
double Tone(double seconds, int channel) {
    // One period is 441 frames at 44100. The channels differ in both sign and size, so swapped or
    // mixed channels can't pass for the right ones.
    const double wave = std::sin(2 * std::numbers::pi * 100 * seconds);
    return channel == 0 ? 0.5 * wave : -0.25 * wave;
}

QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

// Decodes on a thread of its own. A decoding still under way after two seconds waits for
// something that may never come: the test program then ends as failed, rather than wait with it.
std::shared_ptr<const Sample> DecodeOrGiveUp(const QString& path) {
    // The destructor of a future from std::async waits for its thread. Simply returning or failing
    // an assertion after the timeout would therefore hang on the very decoding being given up.
    std::future<std::shared_ptr<const Sample>> decoding =
        std::async(std::launch::async, [path] { return DecodeWave(path, DeviceRate); });
    if (decoding.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: decoding %s still waits after two seconds\n", Name(path).constData());
        std::fflush(stderr);
        // _Exit ends the process without running destructors, so the stuck thread is not waited
        // for.
        std::_Exit(EXIT_FAILURE);
    }
    return decoding.get();
}
} // namespace

TEST(WaveDecoderTest, EveryOddFormatDecodesToStereoAtTheDeviceRate) {
    struct Case {
        const char* name;
        int format;
        int channels;
        int rate;
        // Largest difference allowed per sample. Eight-bit files have steps of 1/128, about 0.008,
        // hence their wider 0.02.
        double tolerance;
    };
    const Case cases[] = {
        {"u8-mono-8k", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 0.02},
        {"u8-stereo-11k", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 11025, 0.02},
        {"16-stereo-44k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 0.001},
        {"16-mono-22k", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 0.002},
        {"24-mono-96k", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 96000, 0.002},
        {"24-stereo-48k", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 48000, 0.002},
        {"32-stereo-192k", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 192000, 0.002},
        {"float-mono-32k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 32000, 0.002},
        {"float-stereo-88k", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 88200, 0.002},
        {"double-stereo-16k", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 16000, 0.002},
        {"extensible-16-stereo-48k", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 48000, 0.002},
    };
    WaveFixtures fixtures;
    for (const Case& c : cases) {
        // A fifth of a second holds 20 periods of the tone. At 11025 Hz that is 2205 frames, which
        // should come out as about 8820 at the device rate.
        const long frames = c.rate / 5;
        const QString path = fixtures.Write(
            QString(c.name) + ".wav", c.format, c.channels, c.rate, frames,
            [&c](long frame, int channel) { return Tone(static_cast<double>(frame) / c.rate, channel); });
        ASSERT_FALSE(path.isEmpty()) << c.name;

        const std::shared_ptr<const Sample> sample = DecodeWave(path, DeviceRate);
        ASSERT_TRUE(sample) << c.name;
        EXPECT_EQ(sample->path, path);
        EXPECT_NEAR(sample->FrameCount(), DeviceRate / 5, 2) << c.name;
        // Away from the ends, where resampling filters settle, every frame follows the tone.
        for (qint64 frame = 200; frame < sample->FrameCount() - 200; frame += 37) {
            // The step of 37 shares no factor with the 441 frames of a period, so the checks fall
            // on different phases of the tone instead of repeating a few.
            const double seconds = static_cast<double>(frame) / DeviceRate;
            const std::size_t at = static_cast<std::size_t>(2 * frame);
            ASSERT_NEAR(sample->frames[at], Tone(seconds, 0), c.tolerance) << c.name << " frame " << frame;
            // A mono file must sound the same on both sides, so its right channel is held against
            // the left tone.
            ASSERT_NEAR(sample->frames[at + 1], Tone(seconds, c.channels == 1 ? 0 : 1), c.tolerance)
                << c.name << " frame " << frame;
        }
    }
}

TEST(WaveDecoderTest, BrokenFilesFailCleanly) {
    WaveFixtures fixtures;
    const auto tone = [](long frame, int channel) { return Tone(frame / 44100.0, channel); };
    const QString good = fixtures.Write("good.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100, tone);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = goodFile.readAll();
    // The undamaged file has to decode first, or the failures of the copies made from it below
    // would prove nothing.
    ASSERT_TRUE(DecodeWave(good, DeviceRate));

    // The chunk goes in after the 12 bytes of RIFF, size and WAVE. Its little-endian length reads
    // 0x7fffffff, about 2 GB, far more than the file holds.
    QByteArray hugeChunk = goodBytes.left(12) + QByteArray("LIST\xff\xff\xff\x7f", 8) + goodBytes.mid(12);
    // In a plain 44-byte PCM header, bytes 40 to 43 give the length of the sound data. Zeroing
    // them makes the header agree with the lack of frames, unlike header-only.wav, which still
    // promises 176400 bytes.
    QByteArray noFrames = goodBytes.left(44);
    noFrames[40] = noFrames[41] = noFrames[42] = noFrames[43] = 0;
    QByteArray noChannels = goodBytes;
    // Bytes 22 and 23 of the header are the channel count.
    noChannels[22] = noChannels[23] = 0;

    // The empty name stands for the scratch folder itself. The files from aiff.wav on are
    // well-formed, but each has a container, encoding, channel count, rate or length that the
    // decoder does not take.
    const QString broken[] = {
        fixtures.Path("missing.wav"),
        fixtures.Path(""),
        fixtures.Raw("empty.wav", QByteArray()),
        fixtures.Raw("header-only.wav", goodBytes.left(44)),
        fixtures.Raw("truncated.wav", goodBytes.left(goodBytes.size() / 2)),
        fixtures.Raw("cut-in-header.wav", goodBytes.left(30)),
        fixtures.Raw("no-frames.wav", noFrames),
        fixtures.Raw("no-channels.wav", noChannels),
        fixtures.Raw("huge-chunk.wav", hugeChunk),
        fixtures.Raw("text.wav", "This is not a sound at all.\n"),
        fixtures.Raw("noise.wav", QByteArray(4096, '\x5a')),
        fixtures.Write("aiff.wav", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 44100, 4410, tone),
        fixtures.Write("adpcm.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 44100, 4410, tone),
        fixtures.Write("three-channels.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, 44100, 4410,
                       [](long, int) { return 0.1; }),
        fixtures.Write("rate-4k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 4000, 400, tone),
        fixtures.Write("rate-384k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 384000, 4000, tone),
        fixtures.Write("too-long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 8000 * 61, tone),
    };
    for (const QString& path : broken) {
        // Write and Raw return an empty path when they can't create the file. Without this check
        // such a failure would look like a proper refusal by the decoder.
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(DecodeWave(path, DeviceRate), nullptr) << path.toStdString();
    }
}

TEST(WaveDecoderTest, WhatIsNoPlainFileIsRefusedAtOnce) {
    WaveFixtures fixtures;
    const QString fifo = fixtures.Path("pipe.wav");
    ASSERT_EQ(::mkfifo(Name(fifo).constData(), 0600), 0);
    const QString toZero = fixtures.Path("zero.wav");
    ASSERT_EQ(::symlink("/dev/zero", Name(toZero).constData()), 0);
    const QString toFifo = fixtures.Path("to-pipe.wav");
    ASSERT_EQ(::symlink(Name(fifo).constData(), Name(toFifo).constData()), 0);
    const QString folder = fixtures.Path("folder.wav");
    ASSERT_EQ(::mkdir(Name(folder).constData(), 0700), 0);
    // Names that differ only in letter case find the same entries, and are refused as well.
    for (const QString& path :
         {fifo, QString("/dev/null"), QString("/dev/zero"), toZero, toFifo, folder, fixtures.Path("PIPE.WAV"),
          fixtures.Path("Zero.wav"), fixtures.Path("TO-PIPE.wav"), fixtures.Path("FOLDER.WAV")}) {
        SCOPED_TRACE(path.toStdString());
        // Opening a pipe that has no writer normally blocks, and /dev/zero never reaches an end,
        // so a decoder that merely opened and read these would be caught by the time limit.
        EXPECT_EQ(DecodeOrGiveUp(path), nullptr);
    }
}

TEST(WaveDecoderTest, AMissingNameIsMatchedWithoutRegardToLetterCase) {
    WaveFixtures fixtures;
    fixtures.Constant("LOUD.WAV", 0.5, 1000);
    fixtures.Constant("Loud.wav", 0.25, 1000);
    struct Case {
        const char* name;
        float level;
    };
    // An exact name wins over a match by letter case. LOUD.wav and loud.wav fit both files
    // equally, and the one expected is LOUD.WAV, which comes first in byte order.
    for (const Case& c :
         {Case{"LOUD.wav", 0.5f}, Case{"LOUD.WAV", 0.5f}, Case{"Loud.wav", 0.25f}, Case{"loud.wav", 0.5f}}) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<const Sample> sample = DecodeWave(fixtures.Path(c.name), DeviceRate);
        ASSERT_NE(sample, nullptr);
        EXPECT_FLOAT_EQ(sample->frames[0], c.level);
        EXPECT_EQ(sample->path, fixtures.Path(c.name)) << "the sample keeps the name it was asked by";
    }
    // Only letter case is forgiven: a longer name that begins alike finds nothing.
    EXPECT_EQ(DecodeWave(fixtures.Path("LOUDER.wav"), DeviceRate), nullptr);
}

TEST(WaveDecoderTest, AFileSwappedForAPipeWhileItIsReadIsNeverWaitedFor) {
    WaveFixtures fixtures;
    const QString wave =
        fixtures.Write("tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, DeviceRate, 4410,
                       [](long frame, int channel) { return Tone(frame / 44100.0, channel); });
    const QString fifo = fixtures.Path("pipe");
    ASSERT_EQ(::mkfifo(Name(fifo).constData(), 0600), 0);
    const QByteArray swapped = Name(fixtures.Path("swapped.wav"));
    const QByteArray spare = Name(fixtures.Path("spare"));
    // A hard link gives the wave file a second name, so replacing swapped.wav later leaves
    // tone.wav itself in place.
    ASSERT_EQ(::link(Name(wave).constData(), swapped.constData()), 0);

    // The name is made the wave file and the pipe in turn, each time in one step, as fast as
    // it goes, while the decoder reads it again and again.
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapping([&] {
        while (!done) {
            // The pipe must come first, because swapped.wav starts out as the wave file. Renaming
            // one hard link over another of the same file does nothing and leaves spare behind,
            // after which each further link call would fail because that name is taken.
            for (const QString& next : {fifo, wave}) {
                if (::link(Name(next).constData(), spare.constData()) == 0 &&
                    ::rename(spare.constData(), swapped.constData()) == 0)
                    ++swaps;
            }
        }
    });
    int decoded = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
        // Null is a fair answer here, since the name may be the pipe at that moment; only waiting
        // or a partial sample is wrong.
        const std::shared_ptr<const Sample> sample = DecodeOrGiveUp(QString::fromLocal8Bit(swapped));
        if (sample) {
            ++decoded;
            // The file is already at the device rate, so the count is exact. An ASSERT would
            // return past the join below, and destroying a thread that is still joinable
            // terminates the program.
            EXPECT_EQ(sample->FrameCount(), 4410) << "a sample is the whole wave file or nothing";
        }
    }
    // The swapping loop ends only on this flag, so it has to be set before the join.
    done = true;
    swapping.join();
    // These two counts make sure that the race really took place: many swaps, and at least one
    // read that met the wave file.
    EXPECT_GT(swaps, 100) << "the name hardly changed";
    EXPECT_GT(decoded, 0) << "the wave file was never read";
}

TEST(WaveDecoderTest, AMinuteLongFileIsStillTaken) {
    WaveFixtures fixtures;
    const QString path = fixtures.Write("minute.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 8000 * 60,
                                        [](long, int) { return 0.1; });
    // Asking for the file's own rate leaves nothing to resample, so all 480000 frames must come
    // back exactly.
    const std::shared_ptr<const Sample> sample = DecodeWave(path, 8000);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->FrameCount(), 8000 * 60);
}

// A long file is read and resampled piece by piece; the tone runs on across the pieces as if
// decoded at once.
TEST(WaveDecoderTest, ALongFileResamplesSmoothlyAcrossItsPieces) {
    WaveFixtures fixtures;
    const int rate = 48000;
    const long frames = rate * 3;
    const QString path = fixtures.Write(
        "long.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, rate, frames,
        [](long frame, int channel) { return Tone(static_cast<double>(frame) / 48000, channel); });
    const std::shared_ptr<const Sample> sample = DecodeWave(path, DeviceRate);
    ASSERT_TRUE(sample);
    EXPECT_NEAR(sample->FrameCount(), DeviceRate * 3, 2);
    // Each frame is checked, not one in 37 as above, since a click where two pieces meet may last
    // only a frame or so.
    for (qint64 frame = 200; frame < sample->FrameCount() - 200; ++frame) {
        const double seconds = static_cast<double>(frame) / DeviceRate;
        ASSERT_NEAR(sample->frames[static_cast<std::size_t>(2 * frame)], Tone(seconds, 0), 0.002) << frame;
        ASSERT_NEAR(sample->frames[static_cast<std::size_t>(2 * frame + 1)], Tone(seconds, 1), 0.002)
            << frame;
    }
}

TEST(WaveDecoderTest, ACancelledDecodingGivesNothing) {
    WaveFixtures fixtures;
    const QString path = fixtures.Constant("cancelled.wav", 0.5, 1000);
    // The flag is set before decoding begins, so the outcome doesn't depend on timing. The second
    // call, with a flag that stays false, shows that the file itself is good.
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(DecodeWave(path, DeviceRate, &cancel), nullptr);
    const std::atomic<bool> goOn{false};
    EXPECT_NE(DecodeWave(path, DeviceRate, &goOn), nullptr);
}
