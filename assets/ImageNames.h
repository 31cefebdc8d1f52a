#pragma once

#include <QString>
#include <array>

// File names of the pictures in images/: the drawing tool writes them, the artwork library
// reads them from its resources.
namespace ImageNames {

// The device pixel ratios each window picture is drawn at; the names above ratio 1 carry the
// ratio, as "frame@1.5x.png" (ratioName).
inline constexpr std::array<double, 3> drawnRatios{1.0, 1.5, 2.0};

inline const QString frame = QStringLiteral("frame.png");
inline const QString swingWeight = QStringLiteral("swing-weight.png");
inline const QString swingWeightMask = QStringLiteral("swing-weight-mask.png");
inline const QString pivotPlate = QStringLiteral("pivot-plate.png");
inline const QString logo = QStringLiteral("logo.png");
inline const QString plainBody = QStringLiteral("plain-body.png");
inline const QString plainPivotPlate = QStringLiteral("plain-pivot-plate.png");
inline const QString blueLamp = QStringLiteral("lamp-blue.png");
inline const QString redLamp = QStringLiteral("lamp-red.png");

// The sizes at which each program icon is drawn.
inline constexpr std::array<int, 6> iconSizes{16, 32, 48, 64, 128, 256};

// The name of a window picture drawn at a ratio: "logo.png" at 1, "logo@2x.png" at 2.
inline QString ratioName(const QString& name, double ratio) {
    if (ratio == 1.0) {
        return name;
    }
    return QString(name).replace(QStringLiteral(".png"), QStringLiteral("@%1x.png").arg(ratio));
}

inline QString beatTile(int beat, bool on) {
    return QStringLiteral("beat-%1-%2.png").arg(beat).arg(on ? QStringLiteral("on") : QStringLiteral("off"));
}

inline QString extendedIcon(int size) {
    return QStringLiteral("sonteva-%1.png").arg(size);
}

inline QString plainIcon(int size) {
    return QStringLiteral("metronome-%1.png").arg(size);
}

} // namespace ImageNames
