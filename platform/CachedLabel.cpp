/*
 * Paints a label's text by copying a stored picture to the window instead of filling the glyphs on
 * each paint. A paint looks for a picture with the current text and alignment, and draws and
 * stores one when there is none. Changes of size, style, font, colours or density empty the store,
 * so the next paint draws afresh.
 */
#include "CachedLabel.h"

#include "DeviceLayer.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

void CachedLabel::paintEvent(QPaintEvent* event) {
    const qreal ratio = devicePixelRatio();
    // ratio_ starts at 0, so the first paint sets it before Draw() divides by it.
    if (!qFuzzyCompare(ratio, ratio_)) {
        drawings_.clear();
        ratio_ = ratio;
    }
    auto drawn = std::find_if(drawings_.begin(), drawings_.end(), [this](const Drawing& d) {
        return d.text == text() && d.alignment == alignment();
    });
    if (drawn == drawings_.end())
        drawn = drawings_.insert(drawings_.end(), Draw());
    // A text without visible pixels is stored with a null picture, so it is not drawn again
    // either.
    if (drawn->picture.isNull())
        return;
    QPainter painter(this);
    DeviceLayer::Draw(painter, drawn->at, drawn->picture, event->region());
}

void CachedLabel::changeEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        drawings_.clear();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}

void CachedLabel::resizeEvent(QResizeEvent* event) {
    drawings_.clear();
    QLabel::resizeEvent(event);
}

// The text as QLabel paints plain text, on a transparent picture of the label's size.
CachedLabel::Drawing CachedLabel::Draw() const {
    QImage whole = DeviceLayer::Make(size(), ratio_, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter painter(&whole);
        painter.setFont(font());
        const Qt::Alignment flags = QStyle::visualAlignment(layoutDirection(), alignment());
        style()->drawItemText(&painter, contentsRect(), static_cast<int>(flags), palette(), isEnabled(),
                              text(), foregroundRole());
    }
    // Only the pixels the glyphs cover are kept.
    int left = whole.width();
    // The bounds start inside out, so that a picture without visible pixels leaves an empty
    // rectangle.
    int right = -1;
    int top = whole.height();
    int bottom = -1;
    for (int y = 0; y < whole.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
        for (int x = 0; x < whole.width(); ++x) {
            if (qAlpha(line[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The corner on a whole logical pixel, which at 1.5 is every third device pixel.
    const auto isWhole = [this](int pixels) {
        return std::abs(pixels / ratio_ - std::round(pixels / ratio_)) < 1e-9;
    };
    // At 1.5, steps 1 and 2 give 0.67 and 1.33 logical pixels and step 3 gives 2, so a left edge
    // of 10 moves to 9 and its logical place is 6, which DeviceLayer::Draw turns back into 9. When
    // no step up to 8 fits, the corner stays and its place is rounded.
    int step = 1;
    while (step <= 8 && !isWhole(step))
        ++step;
    step = step > 8 ? 1 : step;
    left -= left % step;
    top -= top % step;
    const QRect covered(QPoint(left, top), QPoint(right, bottom));
    Drawing drawing{text(), alignment(), QImage(), QPoint()};
    if (covered.isEmpty())
        return drawing;
    drawing.picture = whole.copy(covered);
    drawing.picture.setDevicePixelRatio(ratio_);
    drawing.at = QPoint(qRound(covered.left() / ratio_), qRound(covered.top() / ratio_));
    return drawing;
}
