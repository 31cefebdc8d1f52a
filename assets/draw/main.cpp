// drawartwork: renders every picture of both windows, at each drawn ratio, and the program icons
// into a folder (assets/images in the source tree). The output is the same on every run.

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

// The format is given explicitly, so it does not depend on the name's ending. A failure is
// reported here with its path, and callers only need to carry the result on.
bool save(const QImage& image, const QDir& folder, const QString& name) {
    if (image.save(folder.filePath(name), "PNG")) {
        return true;
    }
    QTextStream(stderr) << "cannot write " << folder.filePath(name) << "\n";
    return false;
}

// The window pictures at one ratio.
bool drawWindowPictures(const QDir& out, double ratio) {
    const auto saveAt = [&](const QImage& image, const QString& name) {
        return save(image, out, ImageNames::ratioName(name, ratio));
    };
    // Unlike a short-circuiting &&, &= still evaluates its right side after a failure, so one
    // unwritable file does not stop the rest. A ratio yields 25 files: 5 here, 16 beat tiles and 4
    // from the body.
    bool ok = true;
    // The finished frame is kept because the pivot plate is derived from it; the body below
    // likewise serves its plate and both lamps.
    const QImage frame = FramePicture::frame(ratio);
    ok &= saveAt(frame, ImageNames::frame);
    ok &= saveAt(FramePicture::pivotPlate(frame), ImageNames::pivotPlate);
    ok &= saveAt(WeightPicture::swingSprite(ratio), ImageNames::swingWeight);
    ok &= saveAt(WeightPicture::swingMask(ratio), ImageNames::swingWeightMask);
    ok &= saveAt(LogoPicture::logo(ratio), ImageNames::logo);
    for (int beat = 1; beat <= 8; ++beat) {
        ok &= saveAt(BeatTilePicture::tile(beat, true, ratio), ImageNames::beatTile(beat, true));
        ok &= saveAt(BeatTilePicture::tile(beat, false, ratio), ImageNames::beatTile(beat, false));
    }
    const QImage body = BodyPicture::body(ratio);
    ok &= saveAt(body, ImageNames::plainBody);
    ok &= saveAt(BodyPicture::pivotPlate(body), ImageNames::plainPivotPlate);
    ok &= saveAt(BodyPicture::lamp(body, false), ImageNames::blueLamp);
    ok &= saveAt(BodyPicture::lamp(body, true), ImageNames::redLamp);
    return ok;
}

bool drawAll(const QDir& out) {
    bool ok = true;
    for (const double ratio : ImageNames::drawnRatios) {
        ok &= drawWindowPictures(out, ratio);
    }
    // Icons are drawn once per listed size, outside the ratio loop.
    for (const int size : ImageNames::iconSizes) {
        ok &= save(IconPicture::extended(size), out, ImageNames::extendedIcon(size));
        ok &= save(IconPicture::plain(size), out, ImageNames::plainIcon(size));
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // This must come before the application object, which chooses its platform plugin when
    // constructed. Offscreen lets the program run without a display, while a value already set in
    // the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    // The program name counts as the first argument, so exactly one folder is accepted. Wrong
    // usage returns 2; the later failures return 1.
    if (args.size() != 2) {
        err << "usage: drawartwork <output folder>\n";
        return 2;
    }
    // Missing fonts end the run before any picture is written.
    const QStringList missing = Fonts::load();
    if (!missing.isEmpty()) {
        err << "missing fonts:\n  " << missing.join(QStringLiteral("\n  ")) << "\n";
        return 1;
    }
    const QDir out(args.at(1));
    // The folder must already exist; a mistyped path is reported, not created.
    if (!out.exists()) {
        err << "no such folder: " << args.at(1) << "\n";
        return 1;
    }
    return drawAll(out) ? 0 : 1;
}
