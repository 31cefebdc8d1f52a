/*
 * Drives DX7Sound against an OfflineDevice at 44100 Hz, which advances when a test calls Render,
 * so results do not depend on real time. The fixture installs the device, starts the sound and
 * fills the slots with a sample of constant level. A test then plays slots at cued frames, renders
 * past the last cue and reads the output or the list of started voices. Output is interleaved:
 * frame n has its left value at 2n and its right value at 2n + 1. The start tests install no
 * device and check the message box instead. Sound state is shared by the whole program, so each
 * test clears it at its end.
 */
#include "DX7Sound.h"

#include "Cues.h"
#include "MessageBox.h"
#include "Program.h"
#include "WaveFixtures.h"
#include "audio/AudioOutput.h"
#include "audio/Decibels.h"
#include "audio/OfflineDevice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <gtest/gtest.h>
#include <iterator>
#include <sndfile.h>

namespace {
class DX7SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The device must be installed before InitSound, which looks for an output and ends the
        // program when there is none.
        device = std::make_shared<OfflineDevice>(44100);
        AudioOutput::Install(device);
        // At a constant 0.5, an output value divided by 0.5 is the gain applied, whichever frame
        // of the sample is read.
        klack = fixtures.Constant("Klack.wav", 0.5, 2000);
        DX7Sound::InitSound(&window);
        ASSERT_TRUE(DX7Sound::DS);
        DX7Sound::InitSlots(10, klack);
    }

    // Releases the slots' buffers first, then the sound objects, then the device, so that nothing
    // carries over into the next test.
    void TearDown() override {
        DX7Sound::Slots.clear();
        DX7Sound::DS.reset();
        DX7Sound::DX.reset();
        AudioOutput::Reset();
        SetMessageBoxHandler({});
    }

    // The slot must exist and hold a buffer, as neither is checked here. The reference is to the
    // buffer held now, and a later load may put another in its place.
    DirectSoundBuffer& Buffer(int slot) { return *DX7Sound::Slots[static_cast<std::size_t>(slot)].Buffer; }

    WaveFixtures fixtures;
    QWidget window;
    std::shared_ptr<OfflineDevice> device;
    QString klack;
};
} // namespace

TEST(DX7SoundStartTest, WithoutADeviceItSaysSoAndEndsTheProgram) {
    AudioOutput::Install(nullptr);
    QStringList messages;
    // Starts at a value other than the expected None, so the check below proves that the handler
    // was called with None.
    MessageIcon icon = MessageIcon::Critical;
    SetMessageBoxHandler([&](const QString& prompt, MessageIcon shown, const QString&) {
        messages << prompt;
        icon = shown;
    });
    QWidget window;

    EXPECT_FALSE(StartProgram([&] { DX7Sound::InitSound(&window); })) << "the program ends";

    EXPECT_EQ(messages,
              QStringList{"Unable to start DirectSound. Check to see that your sound card is properly "
                          "installed"});
    EXPECT_EQ(icon, MessageIcon::None);
    EXPECT_FALSE(DX7Sound::DS);
    DX7Sound::DX.reset();
    AudioOutput::Reset();
    // The handler refers to this test's local variables, so it must be removed before they go out
    // of scope.
    SetMessageBoxHandler({});
}

TEST(DX7SoundStartTest, TheNoDeviceBoxOpensOverTheWindowAndOkEnds) {
    AudioOutput::Install(nullptr);
    QWidget window;
    window.setWindowFlag(Qt::WindowStaysOnTopHint);
    window.show();
    QWidget* box = nullptr;
    bool transient = false;
    // Starts as true so that the check below passes only if the timer has run and found the
    // program still going.
    bool endedWhileOpen = true;
    // Queued before StartProgram because the box blocks inside it. The box's own event loop fires
    // the timer, and the click on OK lets StartProgram return.
    QTimer::singleShot(0, [&] {
        box = QApplication::activeModalWidget();
        // A failed ASSERT leaves just this lambda, so the box is checked again after StartProgram.
        ASSERT_NE(box, nullptr);
        transient = box->windowHandle() && box->windowHandle()->transientParent() == window.windowHandle();
        endedWhileOpen = ProgramEnded();
        auto* messageBox = qobject_cast<QMessageBox*>(box);
        ASSERT_NE(messageBox, nullptr);
        messageBox->button(QMessageBox::Ok)->click();
    });

    const bool started = StartProgram([&] { DX7Sound::InitSound(&window); });

    ASSERT_NE(box, nullptr) << "no box opened";
    EXPECT_TRUE(transient) << "the box belongs to the window, so it opens above it";
    EXPECT_FALSE(endedWhileOpen);
    EXPECT_FALSE(started) << "OK ends the program";
    DX7Sound::DX.reset();
    AudioOutput::Reset();
}

TEST_F(DX7SoundTest, InitSlotsLoadsEverySlotAtVolume80) {
    // InitSlots(10, ...) makes slots 0 to 10, hence eleven.
    ASSERT_EQ(DX7Sound::Slots.size(), 11u);
    for (const DX7Sound::SoundSlot& slot : DX7Sound::Slots) {
        EXPECT_EQ(slot.Loaded, FlagTrue);
        ASSERT_TRUE(slot.Buffer);
        // Each step of volume below 100 takes off 60 hundredths of a decibel: (80 - 100) * 60 =
        // -1200.
        EXPECT_EQ(slot.Buffer->GetVolume(), -1200);
        EXPECT_EQ(slot.Buffer->Sound().path, klack);
    }
}

TEST_F(DX7SoundTest, VolumeAndPanScales) {
    const std::pair<quint8, long> volumes[] = {{0, -6000}, {1, -5940}, {50, -3000},
                                               {85, -900}, {99, -60},  {100, 0}};
    for (const auto& [volume, hundredths] : volumes) {
        DX7Sound::SetSlotVolume(3, volume);
        EXPECT_EQ(Buffer(3).GetVolume(), hundredths) << "volume " << int(volume);
    }
    // Between the ends a step is 100 hundredths from the centre at 50, so 49 gives -100. The ends
    // leave that line: 0 gives -10000 rather than -5000, which silences the other channel
    // entirely.
    const std::pair<quint8, long> pans[] = {{0, -10000}, {1, -4900}, {49, -100},  {50, 0},
                                            {51, 100},   {99, 4900}, {100, 10000}};
    for (const auto& [pan, hundredths] : pans) {
        DX7Sound::SetSlotPan(3, pan);
        EXPECT_EQ(Buffer(3).GetPan(), hundredths) << "pan " << int(pan);
    }
}

TEST_F(DX7SoundTest, VolumeZeroIsFaintNotSilent) {
    DX7Sound::PlaySample(4, klack, 0, 50, 0, CueAt(0));
    const std::vector<float> out = device->Render(FrameOf(0) + 10);
    // Volume 0 is -6000 hundredths, or -60 dB, a gain of 0.001. The cue at 0 ms falls on frame
    // 2205.
    EXPECT_NEAR(out[static_cast<std::size_t>(2 * FrameOf(0))], 0.5 * 0.001, 1e-7);
}

TEST_F(DX7SoundTest, PanEndsSilenceTheOtherChannel) {
    DX7Sound::PlaySample(3, klack, 100, 0, 0, CueAt(0));
    // Pan 100 is set on the slot directly, since PlaySample would not apply it. The slot keeps its
    // volume of 80 from InitSlots, which is the -1200 expected below.
    DX7Sound::SetSlotPan(4, 100);
    Buffer(4).Play(0, CueAt(100));
    // The first sample covers frames 2205 to 4204 and the second starts at 6615, so neither adds
    // to the other's reading.
    const std::vector<float> out = device->Render(FrameOf(100) + 10);
    const std::size_t left = static_cast<std::size_t>(2 * FrameOf(0));
    const std::size_t right = static_cast<std::size_t>(2 * FrameOf(100));
    EXPECT_FLOAT_EQ(out[left], 0.5f);
    EXPECT_FLOAT_EQ(out[left + 1], 0.0f);
    EXPECT_FLOAT_EQ(out[right], 0.0f);
    EXPECT_FLOAT_EQ(out[right + 1], 0.5f * Decibels::VolumeGain(-1200));
}

// PlaySample sets a pan only below 100 and other than 50: pan 100 leaves the fresh buffer in the
// centre, at full level for volume 100.
TEST_F(DX7SoundTest, PlaySampleLeavesPan100AndVolume100AtTheFreshBuffersCentre) {
    DX7Sound::PlaySample(5, klack, 100, 100, 0, CueAt(0));
    EXPECT_EQ(Buffer(5).GetPan(), 0);
    EXPECT_EQ(Buffer(5).GetVolume(), 0);
    const std::vector<float> out = device->Render(FrameOf(0) + 10);
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * FrameOf(0))], 0.5f);
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * FrameOf(0) + 1)], 0.5f);
}

TEST_F(DX7SoundTest, LoadSlotKeepsThePreviousBufferWhenTheFileFails) {
    // The address is compared, not the content, to show that a failed load leaves the same buffer
    // in place.
    DirectSoundBuffer* before = &Buffer(2);
    DX7Sound::LoadSlot(2, fixtures.Path("missing.wav"));
    EXPECT_EQ(&Buffer(2), before);
    EXPECT_EQ(DX7Sound::Slots[2].Loaded, FlagTrue);

    const QString snare = fixtures.Constant("Snare.wav", 0.25, 100);
    DX7Sound::LoadSlot(2, snare);
    EXPECT_EQ(Buffer(2).Sound().path, snare);
}

TEST_F(DX7SoundTest, PlaySlot0WithAMissingFilePlaysTheSlotsPreviousSample) {
    DX7Sound::PlaySlot0(fixtures.Path("Gone.wav"), CueAt(0));
    device->Render(FrameOf(0) + 10);
    ASSERT_EQ(device->Started().size(), 1u);
    EXPECT_EQ(device->Started()[0].path, klack);
    // PlaySlot0 plays at volume 85, (85 - 100) * 60 = -900, although InitSlots had left the buffer
    // at -1200.
    EXPECT_EQ(device->Started()[0].volume, -900);
    EXPECT_EQ(device->Started()[0].pan, 0);
    EXPECT_EQ(device->Started()[0].startFrame, FrameOf(0));
}

TEST_F(DX7SoundTest, AFileBeyondTheDecodersLimitsPlaysLikeAFileThatFailsToLoad) {
    const auto tick = [](long, int) { return 0.1; };
    // One file is missing and each of the others breaks one limit: 61 seconds of sound, a rate of
    // 7999 Hz, and a rate of 192001 Hz.
    const QString refused[] = {
        fixtures.Path("Gone.wav"),
        fixtures.Write("Long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 8000 * 61, tick),
        fixtures.Write("Slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 7999, 800, tick),
        fixtures.Write("Fast.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 192001, 800, tick),
    };
    double moment = 0;
    for (const QString& path : refused) {
        SCOPED_TRACE(path.toStdString());
        DirectSoundBuffer* before = &Buffer(1);
        DX7Sound::PlaySlot1(path, CueAt(moment));
        EXPECT_EQ(&Buffer(1), before) << "the slot keeps its buffer";
        EXPECT_EQ(DX7Sound::Slots[1].Loaded, FlagTrue);
        // Cues 100 ms apart are 4410 frames apart, so each start can be told from the next by its
        // frame.
        moment += 100;
    }
    device->Render(FrameOf(moment) + 10);
    ASSERT_EQ(device->Started().size(), std::size(refused));
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        EXPECT_EQ(device->Started()[i].path, klack) << "the slot's previous sample sounds again";
        EXPECT_EQ(device->Started()[i].startFrame, FrameOf(100.0 * static_cast<double>(i)));
    }
}

TEST_F(DX7SoundTest, EachPlayReadsTheFileAgain) {
    const QString changing = fixtures.Constant("Changing.wav", 0.25, 100);
    DX7Sound::PlaySlot1(changing, CueAt(0));
    // Overwrites the file before anything is rendered. The first play must still sound at 0.25, so
    // it keeps the samples it read, while the second reads 0.125.
    fixtures.Constant("Changing.wav", 0.125, 100);
    DX7Sound::PlaySlot1(changing, CueAt(100));
    const std::vector<float> out = device->Render(FrameOf(100) + 10);
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * FrameOf(0))], 0.25f * Decibels::VolumeGain(-900));
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * FrameOf(100))], 0.125f * Decibels::VolumeGain(-900));
}

TEST_F(DX7SoundTest, ABeatsSamplesSoundTogether) {
    const QString accent = fixtures.Constant("Accent.wav", 0.25, 100);
    DX7Sound::PlaySlot0(klack, CueAt(500));
    DX7Sound::PlaySlot1(accent, CueAt(500));
    DX7Sound::PlaySlot2(accent, CueAt(500));
    const std::vector<float> out = device->Render(FrameOf(500) + 10);
    // The three levels add up, 0.5 + 0.25 + 0.25 = 1.0, before the shared gain of volume 85.
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * FrameOf(500))], 1.0f * Decibels::VolumeGain(-900));
    ASSERT_EQ(device->Started().size(), 3u);
    for (const StartedVoice& voice : device->Started())
        EXPECT_EQ(voice.startFrame, FrameOf(500));
}

TEST_F(DX7SoundTest, ReplayingASlotCutsItsSoundingSample) {
    const QString longSound = fixtures.Constant("Long.wav", 0.5, 20000);
    const QString other = fixtures.Constant("Other.wav", 0.125, 20000);
    DX7Sound::PlaySlot0(longSound, CueAt(0));
    DX7Sound::PlaySlot1(other, CueAt(0));
    device->Render(FrameOf(0) + 1000);
    DX7Sound::PlaySlot0(klack, CueAt(200));
    const std::vector<float> out = device->Render(20000);
    // The second Render goes on where the first stopped, at frame 3205, so its indices are counted
    // from there.
    const qint64 offset = FrameOf(0) + 1000;
    const float gain = Decibels::VolumeGain(-900);
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * (FrameOf(200) - 1 - offset))], 0.625f * gain);
    // The new sample replaces the old at the same level, so the sum stays 0.5 + 0.125. Without the
    // cut it would be 1.125 here.
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * (FrameOf(200) - offset))], 0.625f * gain);
    // The new sample's 2000 frames are over. The long one would have lasted to frame 22204, so
    // hearing 0.125 alone shows that it was cut and does not resume.
    EXPECT_FLOAT_EQ(out[static_cast<std::size_t>(2 * (FrameOf(200) + 2000 - offset))], 0.125f * gain);
}

TEST_F(DX7SoundTest, SlotsOutsideTheTableOrNeverLoadedDoNothing) {
    EXPECT_FALSE(DX7Sound::PlaySample(11, klack, 85, 50, 0, CueAt(0)));
    EXPECT_FALSE(DX7Sound::PlaySample(-1, klack, 85, 50, 0, CueAt(0)));
    DX7Sound::SetSlotVolume(40, 10);
    DX7Sound::SetSlotPan(-3, 10);
    // Adds slot 11 without a buffer. Its file fails to load and there is no earlier sample to fall
    // back on, so nothing plays.
    DX7Sound::Slots.emplace_back();
    DX7Sound::PlaySample(11, fixtures.Path("missing.wav"), 85, 20, 0, CueAt(0));
    device->Render(FrameOf(0) + 100);
    EXPECT_TRUE(device->Started().empty());
    EXPECT_EQ(DX7Sound::Slots[11].Loaded, FlagFalse);
}

// A device that takes no more requests makes a play fail, never a silent success; once the
// audio thread has taken its queue, plays go through again.
TEST_F(DX7SoundTest, APlayTheFullQueueRefusesFails) {
    Mixer& mixer = device->Voices();
    const quint64 group = mixer.NewGroup();
    // Fills the queue with level changes for a group that has no voices, so they alter nothing
    // heard. The request that ends the loop is itself counted as refused, which is why the count
    // is read afterwards.
    while (mixer.SetLevels(group, 0, 0)) {
    }
    const quint64 refused = mixer.Refused();
    EXPECT_FALSE(DX7Sound::PlaySlot0(klack, CueAt(100)));
    EXPECT_GT(mixer.Refused(), refused);
    // Rendering empties the queue. 512 frames stay well short of the cue at frame 6615, so the
    // next play is still in time.
    device->Render(512);
    EXPECT_TRUE(DX7Sound::PlaySlot0(klack, CueAt(100)));
    device->Render(FrameOf(100) + 10);
    // One start, not two: the refused play left nothing behind to sound later.
    EXPECT_EQ(device->Started().size(), 1u);
}
