#include "IndicatorLook.h"

#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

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
            if (colour.lightness() > 240)
                ++look.white;
            else if (colour.lightness() < 80)
                ++look.dark;
        }
    }
    return look;
}
