#pragma once

#include <QtGlobal>

class QWidget;

// Test programs registered with add_dense_screen_test run on Qt's offscreen platform with three
// screens side by side, of the device pixel ratios 1 (the primary screen), 1.5 and 2
// (dense-screens.json).

// Moves a shown window onto the screen of the ratio and lets the move take effect; false when
// the program has no such screen or the window did not arrive there.
bool MoveToScreen(QWidget* window, qreal ratio);
