/*
 * Sets up a complete metronome window whose time and sound output are under the test's control.
 * SetUp installs the clock, the device and a silent message handler, writes the clicks and then
 * runs the form's first run; TearDown destroys the form while clock and device are still
 * installed. Running the metronome blocks the caller, so anything meant to happen meanwhile has to
 * come from the clock's OnWake hook.
 */
#include "SontevaFixture.h"

#include "Accessibility.h"
#include "AppModul.h"
#include "MessageBox.h"
#include "Program.h"
#include "TestWave.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>

void SontevaFixture::SetUp() {
    InstallAccessibleFactory();
    PlatformClock::Install(&clock);
    device = OfflineDevice::FollowingTheClock(44100);
    AudioOutput::Install(device);
    SetMessageBoxHandler([](const QString&, MessageIcon, const QString&) {});

    const QString root = soundFolder.path() + QLatin1Char('/');
    for (const char* name : {"Klack", "Bassdrum", "Snare", "HiHat", "HandClaps", "Crash"})
        ASSERT_TRUE(WriteTestClick(root + QLatin1String(name) + ".wav"));
    // Each voice folder gets sixteen clicks, 1.wav to 8.wav and 1a.wav to 8a.wav.
    for (const char* voice : {"Tikta", "Englisch", "Computer"}) {
        ASSERT_TRUE(QDir().mkpath(root + "Count/" + voice));
        for (int n = 1; n <= 8; ++n) {
            ASSERT_TRUE(WriteTestClick(root + "Count/" + voice + "/" + QString::number(n) + ".wav"));
            ASSERT_TRUE(WriteTestClick(root + "Count/" + voice + "/" + QString::number(n) + "a.wav"));
        }
    }
    Sonteva::AppModul::SoundDir = root;
    form = std::make_unique<Sonteva::frmMetronom>();
    form->show();
    // As the program starts it, so that a test that ends the program finds it ended.
    ASSERT_TRUE(StartProgram([this] { form->FirstRun(); }));
}

void SontevaFixture::TearDown() {
    form.reset();
    SetMessageBoxHandler({});
    AudioOutput::Reset();
    PlatformClock::Install(nullptr);
}

void SontevaFixture::PressStartStop() {
    QTest::mousePress(form->Check1, Qt::LeftButton);
    RunFrames();
}

// Returns at once when the metronome is already at rest, which lets PressStartStop serve for STOP
// as well.
void SontevaFixture::RunFrames() {
    clock.RunWhile([this] { return form->Stopped == FlagFalse; });
}

void SontevaFixture::RunFor(double milliseconds) {
    const double stopAt = clock.Now() + milliseconds;
    bool stopped = false;
    // STOP is pressed from inside the loop that START is still running. The flag is set before the
    // press, so a further wake cannot press again and restart the metronome.
    clock.OnWake = [&](double now) {
        if (!stopped && now >= stopAt) {
            stopped = true;
            PressStartStop();
        }
    };
    PressStartStop();
    // The hook refers to this function's locals and must not outlive them.
    clock.OnWake = nullptr;
}

std::vector<StartedVoice> SontevaFixture::Sounded() {
    // The clock moves past what was rendered, so that a later run cues its beats ahead of it.
    clock.Advance(2000);
    device->RenderUntil(clock.Now());
    return device->Started();
}

QString SontevaFixture::Relative(const QString& path) const {
    return QDir(soundFolder.path()).relativeFilePath(path);
}

void SontevaFixture::SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                               Qt::MouseButtons buttons, QPointF global) {
    if (global == QPointF(-1, -1))
        global = widget->mapToGlobal(at);
    QMouseEvent event(type, at, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
