#include "Artwork.h"

#include "ImageNames.h"

#include <QPainter>
#include <algorithm>

namespace {

// A drawing as decoded from its PNG file. Naming the format spares the image reader from loading
// every image format plugin to ask whether it knows the file, which costs the start-up time.
QImage png(const QString& name) {
    return QImage(QStringLiteral(":/artwork/") + name, "PNG");
}

QImage picture(const QString& name) {
    return png(name).convertToFormat(QImage::Format_RGB32);
}

// An icon at any size: the drawing of that size, or the next larger one scaled down, on black.
QImage iconOnBlack(QString (*name)(int), int size) {
    if (size < 1) {
        return QImage();
    }
    const auto drawn = std::find_if(ImageNames::iconSizes.begin(), ImageNames::iconSizes.end(),
                                    [size](int s) { return s >= size; });
    const int source = drawn == ImageNames::iconSizes.end() ? ImageNames::iconSizes.back() : *drawn;
    QImage icon = png(name(source));
    if (source != size) {
        icon = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage result(size, size, QImage::Format_RGB32);
    result.fill(Qt::black);
    QPainter painter(&result);
    painter.drawImage(0, 0, icon);
    return result;
}

QIcon iconSet(QString (*name)(int)) {
    QIcon icon;
    for (const int size : ImageNames::iconSizes) {
        icon.addPixmap(QPixmap::fromImage(png(name(size))));
    }
    return icon;
}

} // namespace

namespace Artwork {

QImage MetronomeFrame() {
    return picture(ImageNames::frame);
}

QImage Weight() {
    return picture(ImageNames::weight);
}

QImage SwingWeight() {
    return picture(ImageNames::swingWeight);
}

QImage SwingWeightMask() {
    return picture(ImageNames::swingWeightMask);
}

QImage PivotPlate() {
    return picture(ImageNames::pivotPlate);
}

QImage Logo() {
    return picture(ImageNames::logo);
}

QImage BeatTile(int n, bool on) {
    if (n < 1 || n > 8) {
        return QImage();
    }
    return picture(ImageNames::beatTile(n, on));
}

QImage ProgramIcon(int size) {
    return iconOnBlack(ImageNames::extendedIcon, size);
}

QIcon ProgramIconSet() {
    return iconSet(ImageNames::extendedIcon);
}

QImage PlainBody() {
    return picture(ImageNames::plainBody);
}

QImage PlainPivotPlate() {
    return picture(ImageNames::plainPivotPlate);
}

QImage Lamp(bool red) {
    return picture(red ? ImageNames::redLamp : ImageNames::blueLamp);
}

QImage PlainProgramIcon(int size) {
    return iconOnBlack(ImageNames::plainIcon, size);
}

QIcon PlainProgramIconSet() {
    return iconSet(ImageNames::plainIcon);
}

} // namespace Artwork
