/*
 * Sets up a plain window on a clock that the test moves and a device that renders offline, and
 * gives the tests their mouse actions and expected pictures. Clock, sound output and sound folder
 * are global to the program, so they are put in place before the window is made.
 */
#include "PlainFixture.h"

#include "Accessibility.h"
#include "AppModul.h"
#include "Program.h"
#include "TestWave.h"

#include <QApplication>
#include <QMouseEvent>

void PlainMetronome::SetUp() {
    InstallAccessibleFactory();
    PlatformClock::Install(&clock);
    device = OfflineDevice::FollowingTheClock(44100);
    AudioOutput::Install(device);
    // The samples must be there before ListSounds() fills the window's list from the folder.
    for (const char* name : {"Klack", "Click"})
        ASSERT_TRUE(WriteTestClick(soundFolder.path() + "/" + name + ".wav"));
    Metronome::AppModul::SoundDir = soundFolder.path() + "/";
    form = std::make_unique<Metronome::frmMetronom>();
    Metronome::AppModul::ListSounds(form.get());
    form->show();
    // As the program starts it, so that a test that ends the program finds it ended.
    ASSERT_TRUE(StartProgram([this] { form->FirstRun(); }));
}

void PlainMetronome::TearDown() {
    // The window goes first, while the device and the clock it was made with are still installed.
    // The clock is a member of this fixture, so its pointer must not stay installed after the
    // test.
    form.reset();
    AudioOutput::Reset();
    PlatformClock::Install(nullptr);
}

void PlainMetronome::ReleaseStartStop(Qt::MouseButton button) {
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10),
                        form->Check1->mapToGlobal(QPointF(10, 10)), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->Check1, &release);
    // After a START this blocks until something, usually the OnWake hook, stops the metronome.
    // After a STOP the condition is already false.
    RunFrames();
}

void PlainMetronome::RunFrames() {
    clock.RunWhile([this] { return form->Stopped == FlagFalse; });
}

void PlainMetronome::RunFor(double milliseconds) {
    const double stopAt = clock.Now() + milliseconds;
    bool stopped = false;
    clock.OnWake = [&](double now) {
        if (!stopped && now >= stopAt) {
            // Set before the release, because that call enters RunFrames() again from inside the
            // hook.
            stopped = true;
            ReleaseStartStop();
        }
    };
    ReleaseStartStop();
    // The hook refers to locals of this function and must not outlive it.
    clock.OnWake = nullptr;
}

std::vector<StartedVoice> PlainMetronome::Sounded() {
    // The clock moves past what was rendered, so that a later run cues its beats ahead of it.
    clock.Advance(2000);
    device->RenderUntil(clock.Now());
    return device->Started();
}

QImage PlainMetronome::Printed(const QString& digits) {
    Surface expected;
    // Takes size from the real display, so the window has to exist; the rest must match the
    // display's own settings.
    expected.resize(form->picBPM->size());
    expected.SetSunkenBorder(true);
    expected.SetBackColor(Qt::black);
    expected.SetForeColor(QColor(0, 255, 0));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(24);
    font.setBold(true);
    expected.SetFont(font);
    expected.Print(digits);
    return *expected.hDC();
}

void PlainMetronome::DragWeight(double dy) {
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, form->PicSlider->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(form->PicSlider, &event);
    };
    send(QEvent::MouseButtonPress, {16, 10}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {16, 10 + dy}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {16, 10 + dy}, Qt::LeftButton, Qt::NoButton);
}
