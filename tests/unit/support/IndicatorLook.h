#pragma once

class QCheckBox;

// How a check box draws its indicator: the pixels inside its square that are white and those
// that are dark (the tick on a white face).
struct IndicatorLook {
    int white = 0;
    int dark = 0;
    int total = 0;
};

IndicatorLook LookOfIndicator(QCheckBox* box);

// Ticks `box` off and on and checks that it shows a white box, with a black tick when ticked.
void ExpectWhiteBoxWithBlackTick(QCheckBox* box);
