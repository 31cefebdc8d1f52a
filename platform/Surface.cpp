#include "Surface.h"

#include "MouseState.h"

#include <QMouseEvent>
#include <QPainter>

Surface::Surface(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::NoFrame);
    layer_ = Background(contentsRect().size());
}

void Surface::SetPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    Cls();
}

void Surface::SizeToPicture() {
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
    layer_ = Background(contentsRect().size());
}

QImage Surface::Background(QSize size) const {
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
    QPainter painter(&layer_);
    if (drawMode_ == DrawMode::XorPen)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QPen(color, drawWidth_, Qt::SolidLine, drawWidth_ > 1 ? Qt::RoundCap : Qt::SquareCap));
    painter.drawLine(a, b);
}

void Surface::Print(const QString& text) {
    QPainter painter(&layer_);
    painter.setFont(font_);
    painter.setPen(foreColor_);
    const QFontMetricsF metrics(font_);
    painter.drawText(QPointF(CurrentX, CurrentY + metrics.ascent()), text);
    CurrentX = 0;
    CurrentY += metrics.height();
}

void Surface::Refresh() { update(); }

void Surface::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), layer_);
}

void Surface::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    QImage resized = Background(contentsRect().size());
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
