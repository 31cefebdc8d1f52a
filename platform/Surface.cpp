#include "Surface.h"

#include "DeviceLayer.h"
#include "MouseState.h"

#include <QMouseEvent>
#include <QPainter>
#include <iterator>

Surface::Surface(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    // The layer covers the whole area: nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    layer_ = Background();
}

void Surface::SetPicture(const StdPicture& picture) {
    picture_ = picture;
    Cls();
}

void Surface::SizeToPicture() {
    const int border = 2 * frameWidth();
    const QSize size = picture_.Size();
    resize(size.width() + border, size.height() + border);
}

void Surface::SetBackColor(const QColor& color) {
    backColor_ = color;
    Cls();
    update();
}

void Surface::SetSunkenBorder(bool sunken) {
    setFrameStyle(sunken ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    setLineWidth(sunken ? 2 : 0);
    layer_ = Background();
    drawn_.clear();
}

QImage Surface::Background() const {
    QImage image = DeviceLayer::Make(contentsRect().size(), devicePixelRatio());
    PaintBackground(image);
    return image;
}

void Surface::PaintBackground(QImage& layer) const {
    layer.fill(backColor_);
    const QImage picture = picture_.At(layer.devicePixelRatio());
    if (!picture.isNull()) {
        QPainter painter(&layer);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, picture);
    }
}

bool Surface::AtWindowDensity() const {
    return qFuzzyCompare(layer_.devicePixelRatio(), devicePixelRatio());
}

void Surface::DrawAnew() {
    layer_ = Background();
    for (const Drawing& drawing : drawn_)
        Draw(drawing);
}

void Surface::FollowDensity() {
    if (!AtWindowDensity())
        DrawAnew();
}

void Surface::Cls() {
    // The panel of the beat number is cleared on every beat: the layer is reused when it fits.
    if (AtWindowDensity() && layer_.size() == DeviceLayer::Size(contentsRect().size(), devicePixelRatio()))
        PaintBackground(layer_);
    else
        layer_ = Background();
    drawn_.clear();
    CurrentX = 0;
    CurrentY = 0;
}

void Surface::Line(QPointF a, QPointF b, const QColor& color) {
    FollowDensity();
    const Drawing line{a, b, color, drawMode_, drawWidth_, false, {}, {}};
    Draw(line);
    // The same line drawn again in exclusive-or took the first one away, and lines in exclusive-or
    // may be taken away in any order: the first one is forgotten if no other drawing lies between
    // them but lines in exclusive-or.
    if (line.mode == DrawMode::XorPen) {
        for (auto earlier = drawn_.rbegin(); earlier != drawn_.rend(); ++earlier) {
            if (earlier->isText || earlier->mode != DrawMode::XorPen)
                break;
            if (earlier->a == line.a && earlier->b == line.b && earlier->color == line.color &&
                earlier->width == line.width) {
                drawn_.erase(std::next(earlier).base());
                return;
            }
        }
    }
    drawn_.push_back(line);
}

void Surface::Print(const QString& text) {
    FollowDensity();
    const Drawing print{{CurrentX, CurrentY}, {}, foreColor_, drawMode_, drawWidth_, true, text, font_};
    Draw(print);
    drawn_.push_back(print);
    CurrentX = 0;
    CurrentY += QFontMetricsF(font_).height();
}

void Surface::Draw(const Drawing& drawing) {
    if (drawing.isText) {
        QPainter painter(&layer_);
        painter.setFont(drawing.font);
        painter.setPen(drawing.color);
        const QFontMetricsF metrics(drawing.font);
        painter.drawText(QPointF(drawing.a.x(), drawing.a.y() + metrics.ascent()), drawing.text);
        return;
    }
    if (drawing.mode == DrawMode::XorPen && drawing.width > 1) {
        DeviceLayer::XorLine(layer_, drawing.a, drawing.b, drawing.width, drawing.color.rgb());
        return;
    }
    QPainter painter(&layer_);
    if (drawing.mode == DrawMode::XorPen)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(drawing.color, drawing.width, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(drawing.a, drawing.b);
}

void Surface::Refresh() {
    update();
}

void Surface::Refresh(const QRegion& area) {
    update(area.translated(contentsRect().topLeft()));
}

QImage* Surface::hDC() {
    FollowDensity();
    return &layer_;
}

void Surface::paintEvent(QPaintEvent* event) {
    FollowDensity();
    QFrame::paintEvent(event);
    QPainter painter(this);
    DeviceLayer::Draw(painter, contentsRect().topLeft(), layer_, event->region());
}

void Surface::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (!AtWindowDensity()) {
        DrawAnew();
        return;
    }
    // The layer keeps what was drawn on it.
    QImage resized = Background();
    QPainter painter(&resized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, layer_);
    layer_ = resized;
}

void Surface::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position() - contentsRect().topLeft();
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
