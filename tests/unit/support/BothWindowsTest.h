#pragma once

// Tests of what both windows have alike, written once and run on each: a test program
// instantiates them with its window's fixture, which gives `form` after the first run, `clock`
// and `Sounded()`, and says how START is pressed and what its TAP caption looks like:
//   struct Window : Fixture {
//       void StartStop();      // presses START (or STOP); a START runs until a STOP
//       static QColor TapCaption(), GreyedTapCaption();
//       static constexpr int CaptionPixels = ...; // at least this many in either caption
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Program, BothWindows, Window);

#include "Flag.h"
#include "IndicatorLook.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace BothWindowsLook {
// Pixels near `color` in the middle of a button's picture, where its caption is, away from
// its frame.
inline int PixelsNear(const QImage& picture, const QColor& color) {
    const QRect middle = picture.rect().adjusted(picture.width() / 5, picture.height() / 4,
                                                 -picture.width() / 5, -picture.height() / 4);
    int count = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <
                24)
                ++count;
        }
    return count;
}
} // namespace BothWindowsLook

template <class Window> class BothWindows : public Window {};

TYPED_TEST_SUITE_P(BothWindows);

TYPED_TEST_P(BothWindows, TooltipsOfStartAndTapNameTheirKeys) {
    EXPECT_TRUE(this->form->Check1->toolTip().contains("Leertaste"));
    EXPECT_TRUE(this->form->Tap->toolTip().startsWith("Rechtsklick = Reset\n"));
    EXPECT_TRUE(this->form->Tap->toolTip().contains("Taste T"));
}

TYPED_TEST_P(BothWindows, DisabledTapHasAGreyedCaption) {
    using BothWindowsLook::PixelsNear;
    const QColor caption = TypeParam::TapCaption(), greyed = TypeParam::GreyedTapCaption();
    const QImage enabled = this->form->Tap->grab().toImage();
    EXPECT_GT(PixelsNear(enabled, caption), TypeParam::CaptionPixels);
    this->form->Tap->setEnabled(false);
    const QImage disabled = this->form->Tap->grab().toImage();
    EXPECT_EQ(PixelsNear(disabled, caption), 0);
    EXPECT_GT(PixelsNear(disabled, greyed), TypeParam::CaptionPixels);
}

TYPED_TEST_P(BothWindows, StayOnTopBoxShowsAWhiteBoxWithABlackTick) {
    ExpectWhiteBoxWithBlackTick(this->form->Check2);
}

// The pendulum hangs from (154, 350) and reaches up to (154, 20) at rest; the weight's centre sits
// 203 pixels above the pivot at tempo 120. Swinging, the line keeps its length and swings out by
// a seventh of a half turn each way, and the weight rides on the line at its distance.
TYPED_TEST_P(BothWindows, ThePendulumSwingsASeventhOfAHalfTurnEachWayWithTheWeightOnIt) {
    constexpr double Pi = 3.14159265358979;
    const QPointF pivot(154, 350);
    struct Pose {
        QPointF end, weight;
    };
    std::vector<Pose> poses;
    const double stopAt = this->clock.Now() + 1200;
    this->clock.OnWake = [&](double now) {
        const auto& f = *this->form;
        const QPointF half(f.PicSlider->width() / 2.0, f.PicSlider->height() / 2.0);
        poses.push_back({QPointF(f.PendEndX, f.PendEndY), QPointF(f.SliderLeft, f.SliderTop) + half});
        if (now >= stopAt && f.Stopped == FlagFalse)
            this->StartStop();
    };
    this->StartStop();
    this->clock.OnWake = nullptr;
    ASSERT_GT(poses.size(), 40u);
    double widest = 0;
    for (const Pose& pose : poses) {
        const QPointF line = pose.end - pivot, weight = pose.weight - pivot;
        EXPECT_NEAR(std::hypot(line.x(), line.y()), 330, 1e-9);
        EXPECT_NEAR(std::hypot(weight.x(), weight.y()), 203, 1e-9);
        // The weight's centre on the line: the two point the same way from the pivot.
        EXPECT_NEAR(line.x() * weight.y() - line.y() * weight.x(), 0, 1e-6);
        EXPECT_LT(line.y(), 0) << "the line points up from the pivot";
        widest = std::max(widest, std::fabs(std::asin(line.x() / 330)));
    }
    // Frames come often enough that one falls within a few degrees of either end of the swing.
    EXPECT_LE(widest, Pi / 7 + 1e-9);
    EXPECT_GT(widest, Pi / 7 - 0.01);
}

// The swing phase grows by PhaseRate every millisecond, and a beat sounds each time the pendulum
// passes the vertical: every pi / (SwingFactor x PhaseRate) milliseconds, from START on.
TYPED_TEST_P(BothWindows, TheSwingPhaseGrowsByThePhaseRateAndABeatFallsOnEveryPassOfTheVertical) {
    constexpr double Pi = 3.14159265358979;
    for (const int tempo : {40, 120, 275}) {
        SCOPED_TRACE(tempo);
        auto& f = *this->form;
        f.GetSldrTop(tempo);
        const double rate = f.PhaseRate;
        const double interval = Pi / (f.SwingFactor * rate);
        const size_t soundedBefore = this->Sounded().size();
        const double startedAt = this->clock.Now();
        std::vector<std::pair<double, double>> phases; // clock time, swing phase
        this->clock.OnWake = [&](double now) {
            phases.emplace_back(now, f.SwingPhase);
            if (now >= startedAt + 3.5 * interval && f.Stopped == FlagFalse)
                this->StartStop();
        };
        this->StartStop();
        this->clock.OnWake = nullptr;
        ASSERT_GT(phases.size(), 10u);
        // The phase a frame drew, followed round its turns, against the time since START: within
        // the growth of one frame at 60 per second, as the frame may be drawn for a moment a frame
        // apart from the clock at which it is read.
        double turned = phases.front().second;
        for (size_t i = 0; i < phases.size(); ++i) {
            if (i > 0)
                turned += std::remainder(phases[i].second - phases[i - 1].second, 2 * Pi);
            EXPECT_NEAR(turned, rate * (phases[i].first - startedAt), rate * 1000 / 60 + 1e-9)
                << phases[i].first;
        }
        const auto sounded = this->Sounded();
        ASSERT_EQ(sounded.size(), soundedBefore + 3);
        // On the device's frames: within one frame of 44.1 kHz.
        for (size_t beat = 1; beat <= 3; ++beat)
            EXPECT_NEAR(sounded[soundedBefore + beat - 1].moment - startedAt,
                        static_cast<double>(beat) * interval, 1000.0 / 44100)
                << beat;
    }
}

REGISTER_TYPED_TEST_SUITE_P(BothWindows, TooltipsOfStartAndTapNameTheirKeys, DisabledTapHasAGreyedCaption,
                            StayOnTopBoxShowsAWhiteBoxWithABlackTick,
                            ThePendulumSwingsASeventhOfAHalfTurnEachWayWithTheWeightOnIt,
                            TheSwingPhaseGrowsByThePhaseRateAndABeatFallsOnEveryPassOfTheVertical);
