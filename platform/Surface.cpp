/*
 * Keeps an off-screen image, layer_, which the drawing calls change and paintEvent copies to the
 * widget. Line, Print, Cls and SetPicture touch the image alone, so their result shows only after
 * Refresh or some other update; SetBackColor asks for that paint itself. The layer has the size of
 * contentsRect and starts at its corner, so painting, partial refreshes and mouse positions are
 * all shifted by that corner.
 */
#include "Surface.h"

#include "MouseState.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

Surface::Surface(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    // The layer covers the whole area: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    layer_ = Background(contentsRect().size());
}

void Surface::SetPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    Cls();
}

void Surface::SizeToPicture() {
    // The frame takes its width on both sides: with the sunken border of 2, a picture of 100 by 50
    // gives a widget of 104 by 54. A border must therefore be set before this call.
    const int border = 2 * frameWidth();
    resize(picture_.width() + border, picture_.height() + border);
}

void Surface::SetBackColor(const QColor& color) {
    backColor_ = color;
    Cls();
    update();
}

void Surface::SetSunkenBorder(bool sunken) {
    setFrameStyle(sunken ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    setLineWidth(sunken ? 2 : 0);
    // The new border changes contentsRect, so the layer is rebuilt to fit. Drawings on it are
    // lost, but the print position stays, unlike in Cls.
    layer_ = Background(contentsRect().size());
}

QImage Surface::Background(QSize size) const {
    // At least 1 by 1, because QPainter cannot paint on a null image. XorWideLine relies on this
    // 32-bit format when it treats a row as QRgb values.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(backColor_);
    if (!picture_.isNull()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture_);
    }
    return image;
}

void Surface::Cls() {
    layer_ = Background(contentsRect().size());
    CurrentX = 0;
    CurrentY = 0;
}

void Surface::Line(QPointF a, QPointF b, const QColor& color) {
    if (drawMode_ == DrawMode::XorPen && drawWidth_ > 1) {
        XorWideLine(a, b, color.rgb());
        return;
    }
    QPainter painter(&layer_);
    if (drawMode_ == DrawMode::XorPen)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The square cap carries the line half a pen width past each end, which covers the end points
    // themselves.
    painter.setPen(QPen(color, drawWidth_, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(a, b);
}

// A wide line with round ends: every pixel whose centre lies within half the pen width of
// the segment is flipped once, so drawing the line again restores the layer exactly. The
// pendulum is drawn this way twice a frame, so it goes row by row, testing only the pixels
// near the segment.
void Surface::XorWideLine(QPointF a, QPointF b, QRgb color) {
    const double radius = drawWidth_ / 2.0;
    // The top byte is left out of the flip, so it keeps its value in the RGB32 pixels.
    const QRgb bits = color & 0x00FFFFFFu;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double length2 = dx * dx + dy * dy;
    const int top = std::max(0, static_cast<int>(std::ceil(std::min(a.y(), b.y()) - radius)));
    const int bottom =
        std::min(layer_.height() - 1, static_cast<int>(std::floor(std::max(a.y(), b.y()) + radius)));
    // bits() detaches the layer from any image sharing its data, so the flips change this layer
    // only.
    uchar* pixels = layer_.bits();
    const qsizetype stride = layer_.bytesPerLine();
    for (int y = top; y <= bottom; ++y) {
        double from = std::min(a.x(), b.x());
        double to = std::max(a.x(), b.x());
        if (dy != 0) {
            // Only the stretch of the segment within radius of row y can reach that row; t1 and t2
            // bound it. From (0, 0) to (10, 10) with radius 1, row 5 gives 0.4 and 0.6, so from is
            // 4, to is 6, and pixels 3 to 7 are tested.
            const double t1 = std::clamp((y - radius - a.y()) / dy, 0.0, 1.0);
            const double t2 = std::clamp((y + radius - a.y()) / dy, 0.0, 1.0);
            from = std::min(a.x() + t1 * dx, a.x() + t2 * dx);
            to = std::max(a.x() + t1 * dx, a.x() + t2 * dx);
        }
        const int left = std::max(0, static_cast<int>(std::ceil(from - radius)));
        const int right = std::min(layer_.width() - 1, static_cast<int>(std::floor(to + radius)));
        auto* row = reinterpret_cast<QRgb*>(pixels + y * stride);
        for (int x = left; x <= right; ++x) {
            // The position along the segment nearest to this pixel; clamping it to the ends makes
            // them round. A segment of no length would divide by zero, so it takes 0 and becomes a
            // dot.
            const double t =
                length2 > 0 ? std::clamp(((x - a.x()) * dx + (y - a.y()) * dy) / length2, 0.0, 1.0) : 0.0;
            const double ox = a.x() + t * dx - x;
            const double oy = a.y() + t * dy - y;
            if (ox * ox + oy * oy <= radius * radius)
                row[x] ^= bits;
        }
    }
}

void Surface::Print(const QString& text) {
    QPainter painter(&layer_);
    painter.setFont(font_);
    painter.setPen(foreColor_);
    const QFontMetricsF metrics(font_);
    // drawText places the baseline, so the ascent is added to make CurrentY the top of the text
    // line.
    painter.drawText(QPointF(CurrentX, CurrentY + metrics.ascent()), text);
    CurrentX = 0;
    CurrentY += metrics.height();
}

void Surface::Refresh() {
    update();
}

void Surface::Refresh(const QRegion& area) {
    update(area.translated(contentsRect().topLeft()));
}

void Surface::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // Only the boxes that changed, each on its own: the paint engine hands a large picture to
    // several threads whatever the clip, which costs a running metronome more than drawing.
    const QPoint origin = contentsRect().topLeft();
    for (const QRect& box : event->region())
        painter.drawImage(box.topLeft(), layer_, box.translated(-origin));
}

void Surface::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // Fresh background fills any area gained, and the old layer is copied over it unscaled. What a
    // smaller size cuts off does not come back when the widget grows again.
    QImage resized = Background(contentsRect().size());
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, layer_);
    layer_ = resized;
}

void Surface::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position() - contentsRect().topLeft();
    // Stored before the signal goes out, so that a directly connected slot reads this event's
    // position from MouseGlobalPosition.
    mouseGlobal_ = event->globalPosition();
    emit MouseDown(ButtonBits(event->button()), ShiftBits(event->modifiers()), at.x(), at.y());
}

void Surface::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position() - contentsRect().topLeft();
    mouseGlobal_ = event->globalPosition();
    emit MouseMove(ButtonBits(event->buttons()), ShiftBits(event->modifiers()), at.x(), at.y());
}

void Surface::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF at = event->position() - contentsRect().topLeft();
    mouseGlobal_ = event->globalPosition();
    emit MouseUp(ButtonBits(event->button()), ShiftBits(event->modifiers()), at.x(), at.y());
}
