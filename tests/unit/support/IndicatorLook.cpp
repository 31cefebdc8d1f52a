/*
 * Grabs a picture of the check box, sorts the pixels inside its indicator by lightness and judges
 * the look by rough counts, so that the exact drawing does not matter.
 */
#include "IndicatorLook.h"

#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

IndicatorLook LookOfIndicator(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).intersected(box->rect());
    const QImage picture = box->grab().toImage();
    IndicatorLook look;
    // The square's border aside.
    for (int y = square.top() + 2; y <= square.bottom() - 2; ++y) {
        for (int x = square.left() + 2; x <= square.right() - 2; ++x) {
            const QColor colour = picture.pixelColor(x, y);
            ++look.total;
            // Lightness runs from 0 to 255. Pixels from 80 to 240, such as a tick's soft edges,
            // count in the total alone.
            if (colour.lightness() > 240)
                ++look.white;
            else if (colour.lightness() < 80)
                ++look.dark;
        }
    }
    return look;
}

void ExpectWhiteBoxWithBlackTick(QCheckBox* box) {
    for (const bool ticked : {false, true}) {
        box->setChecked(ticked);
        const IndicatorLook look = LookOfIndicator(box);
        // Too small a square would make the counts meaningless: 5 by 5 pixels give 25 and pass, 4
        // by 4 give 16 and end the check.
        ASSERT_GT(look.total, 20);
        EXPECT_GT(look.white, look.total / 3) << "ticked " << ticked;
        if (ticked)
            EXPECT_GT(look.dark, 4) << "the tick";
        else
            EXPECT_EQ(look.dark, 0) << "an empty box";
    }
}
