#include "Artwork.h"

#include "DeviceLayer.h"
#include "ImageNames.h"

#include <QPainter>
#include <algorithm>

namespace {

// The pendulum line and the weight at rest, as both windows place them.
constexpr double pivotX = 154.0;
constexpr int restingWeightLeft = 138;
constexpr QSize weightSize(32, 32);
constexpr double lineWidth = 5.0;
const QRgb rodGrey = qRgb(120, 120, 120);

// A drawing as decoded from its PNG file. Naming the format spares the image reader from loading
// every image format plugin to ask whether it knows the file, which costs the start-up time.
QImage png(const QString& name) {
    return QImage(QStringLiteral(":/artwork/") + name, "PNG");
}

// The ratio whose drawing serves a ratio: the nearest drawn ratio at or above it.
double drawnRatioFor(qreal ratio) {
    const auto drawn = std::find_if(ImageNames::drawnRatios.begin(), ImageNames::drawnRatios.end(),
                                    [ratio](double d) { return d >= ratio || qFuzzyCompare(d, ratio); });
    return drawn == ImageNames::drawnRatios.end() ? ImageNames::drawnRatios.back() : *drawn;
}

// A window picture at a ratio: its drawing at that ratio, or the drawing of the ratio that serves
// it scaled smoothly to the ratio.
QImage windowPicture(const QString& name, qreal ratio) {
    const double drawn = drawnRatioFor(ratio);
    QImage image = png(ImageNames::ratioName(name, drawn)).convertToFormat(QImage::Format_RGB32);
    if (!qFuzzyCompare(drawn, ratio)) {
        const QSize logical(qRound(image.width() / drawn), qRound(image.height() / drawn));
        image =
            image.scaled(DeviceLayer::Size(logical, ratio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

StdPicture picture(const QString& name) {
    return StdPicture([name](qreal ratio) { return windowPicture(name, ratio); });
}

// The mask at a ratio. Scaled, its edge would turn grey: it stays pure black and pure white.
QImage swingMask(qreal ratio) {
    QImage mask = windowPicture(ImageNames::swingWeightMask, ratio);
    for (int y = 0; y < mask.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            line[x] = qGray(line[x]) < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return mask;
}

// The sprite at a ratio: black wherever the mask of that ratio is white, as a scaled edge might
// not be.
QImage swingSprite(qreal ratio) {
    QImage sprite = windowPicture(ImageNames::swingWeight, ratio);
    const QImage mask = swingMask(ratio);
    for (int y = 0; y < sprite.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(sprite.scanLine(y));
        const auto* cover = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < sprite.width(); ++x) {
            if (cover[x] != qRgb(0, 0, 0))
                line[x] = qRgb(0, 0, 0);
        }
    }
    return sprite;
}

// The swinging weight laid over the rod, so that the weight looks the same at rest and in swing;
// the rod is drawn by the line the window draws, where the resting weight lies over it.
QImage restingWeight(qreal ratio) {
    const QImage sprite = swingSprite(ratio);
    const QImage mask = swingMask(ratio);
    QImage line =
        DeviceLayer::Make(QSize(restingWeightLeft + weightSize.width(), weightSize.height()), ratio);
    DeviceLayer::XorLine(line, QPointF(pivotX, -lineWidth), QPointF(pivotX, weightSize.height() + lineWidth),
                         lineWidth, rodGrey);
    QImage weight = line.copy(DeviceLayer::Rect(QRect(QPoint(restingWeightLeft, 0), weightSize), ratio));
    for (int y = 0; y < weight.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(weight.scanLine(y));
        const auto* in = reinterpret_cast<const QRgb*>(sprite.constScanLine(y));
        const auto* cover = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
        for (int x = 0; x < weight.width(); ++x) {
            if (cover[x] == qRgb(0, 0, 0))
                out[x] = in[x];
        }
    }
    weight.setDevicePixelRatio(ratio);
    return weight;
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

StdPicture MetronomeFrame() {
    return picture(ImageNames::frame);
}

StdPicture Weight() {
    return StdPicture(restingWeight);
}

StdPicture SwingWeight() {
    return StdPicture(swingSprite);
}

StdPicture SwingWeightMask() {
    return StdPicture(swingMask);
}

StdPicture PivotPlate() {
    return picture(ImageNames::pivotPlate);
}

StdPicture Logo() {
    return picture(ImageNames::logo);
}

StdPicture BeatTile(int n, bool on) {
    if (n < 1 || n > 8) {
        return StdPicture();
    }
    return picture(ImageNames::beatTile(n, on));
}

QImage ProgramIcon(int size) {
    return iconOnBlack(ImageNames::extendedIcon, size);
}

QIcon ProgramIconSet() {
    return iconSet(ImageNames::extendedIcon);
}

StdPicture PlainBody() {
    return picture(ImageNames::plainBody);
}

StdPicture PlainPivotPlate() {
    return picture(ImageNames::plainPivotPlate);
}

StdPicture Lamp(bool red) {
    return picture(red ? ImageNames::redLamp : ImageNames::blueLamp);
}

QImage PlainProgramIcon(int size) {
    return iconOnBlack(ImageNames::plainIcon, size);
}

QIcon PlainProgramIconSet() {
    return iconSet(ImageNames::plainIcon);
}

} // namespace Artwork
