/*
 * Paints the held picture anew for the current pixel ratio at every paint event, so a move to a
 * denser screen needs no new SetPicture.
 */
#include "Image.h"

#include "DeviceLayer.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

Image::Image(QWidget* parent) : QLabel(parent) {}

void Image::SetPicture(const StdPicture& picture) {
    picture_ = picture;
    update();
}

void Image::paintEvent(QPaintEvent* event) {
    const QImage drawing = picture_.At(devicePixelRatio());
    if (drawing.isNull())
        return;
    QPainter painter(this);
    DeviceLayer::Draw(painter, QPoint(0, 0), drawing, event->region());
}

void Image::Press() {
    emit Click();
}

void Image::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A button pressed here but let go outside the widget gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}
