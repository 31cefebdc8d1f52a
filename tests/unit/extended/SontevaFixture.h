#pragma once

#include "ManualClock.h"
#include "audio/AudioOutput.h"
#include "audio/OfflineDevice.h"
#include "frmMetronom.h"

#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A Sonteva window after its first run, on a manual clock and an offline sound device,
// with a sound folder of short clicks.
class SontevaFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Presses START (or STOP); a START runs the frames until the metronome stops. The clock's
    // OnWake hook is called after every frame with the clock's time, and may stop it.
    void PressStartStop();
    // Runs the frames of a running metronome until it stops.
    void RunFrames();
    // Runs the metronome from START until `milliseconds` have passed, then presses STOP.
    void RunFor(double milliseconds);
    // The samples that sounded, in order, after rendering everything requested so far; the
    // clock moves on by two seconds.
    std::vector<StartedVoice> Sounded();
    // File name relative to the sound folder.
    QString Relative(const QString& path) const;

    static void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
                          Qt::MouseButtons buttons, QPointF global = {-1, -1});

    QTemporaryDir soundFolder;
    ManualClock clock{1000};
    std::shared_ptr<OfflineDevice> device;
    std::unique_ptr<Sonteva::frmMetronom> form;
};
