// drawartwork: renders every picture of both windows into a folder (assets/images in the source
// tree). The output is the same on every run.

#include "BeatTilePicture.h"
#include "BodyPicture.h"
#include "Fonts.h"
#include "FramePicture.h"
#include "IconPicture.h"
#include "ImageNames.h"
#include "LogoPicture.h"
#include "WeightPicture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>

namespace {

bool save(const QImage& image, const QDir& folder, const QString& name) {
    if (image.save(folder.filePath(name), "PNG")) {
        return true;
    }
    QTextStream(stderr) << "cannot write " << folder.filePath(name) << "\n";
    return false;
}

bool drawAll(const QDir& out) {
    bool ok = true;
    const QImage frame = FramePicture::frame();
    ok &= save(frame, out, ImageNames::frame);
    ok &= save(FramePicture::pivotPlate(frame), out, ImageNames::pivotPlate);
    ok &= save(WeightPicture::weight(), out, ImageNames::weight);
    ok &= save(WeightPicture::swingSprite(), out, ImageNames::swingWeight);
    ok &= save(WeightPicture::swingMask(), out, ImageNames::swingWeightMask);
    ok &= save(LogoPicture::logo(), out, ImageNames::logo);
    for (int beat = 1; beat <= 8; ++beat) {
        ok &= save(BeatTilePicture::tile(beat, true), out, ImageNames::beatTile(beat, true));
        ok &= save(BeatTilePicture::tile(beat, false), out, ImageNames::beatTile(beat, false));
    }
    const QImage body = BodyPicture::body();
    ok &= save(body, out, ImageNames::plainBody);
    ok &= save(BodyPicture::pivotPlate(body), out, ImageNames::plainPivotPlate);
    ok &= save(BodyPicture::lamp(body, false), out, ImageNames::blueLamp);
    ok &= save(BodyPicture::lamp(body, true), out, ImageNames::redLamp);
    for (const int size : ImageNames::iconSizes) {
        ok &= save(IconPicture::extended(size), out, ImageNames::extendedIcon(size));
        ok &= save(IconPicture::plain(size), out, ImageNames::plainIcon(size));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        err << "usage: drawartwork <output folder>\n";
        return 2;
    }
    const QStringList missing = Fonts::load();
    if (!missing.isEmpty()) {
        err << "missing fonts:\n  " << missing.join(QStringLiteral("\n  ")) << "\n";
        return 1;
    }
    const QDir out(args.at(1));
    if (!out.exists()) {
        err << "no such folder: " << args.at(1) << "\n";
        return 1;
    }
    return drawAll(out) ? 0 : 1;
}
