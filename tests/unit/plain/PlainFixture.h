#pragma once

#include "ManualClock.h"
#include "audio/AudioOutput.h"
#include "audio/OfflineDevice.h"
#include "frmMetronom.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// A plain Metronome window after its first run, on a manual clock and an offline sound
// device, with a sound folder of two short clicks.
class PlainMetronome : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // START and STOP act on the release of any mouse button; a START runs the frames until the
    // metronome stops. The clock's OnWake hook is called after every frame.
    void ReleaseStartStop(Qt::MouseButton button = Qt::LeftButton);
    // Runs the frames of a running metronome until it stops.
    void RunFrames();
    // Runs the metronome from START until `milliseconds` have passed, then releases STOP.
    void RunFor(double milliseconds);
    // The samples that sounded, in order, after rendering everything requested so far.
    std::vector<StartedVoice> Sounded();
    // What the tempo display looks like with `digits` printed in it.
    QImage Printed(const QString& digits);
    // A drag of the weight by `dy` pixels with the left button.
    void DragWeight(double dy);

    QTemporaryDir soundFolder;
    ManualClock clock{1000};
    std::shared_ptr<OfflineDevice> device;
    std::unique_ptr<Metronome::frmMetronom> form;
};
