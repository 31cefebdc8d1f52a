/*
 * Registers the artwork's font files with Qt and builds fonts from them by family name. load() has
 * to run first, once the Qt application object exists; otherwise a name may resolve to some other
 * typeface.
 */
#include "Fonts.h"

#include <QFontDatabase>
#include <array>

namespace {

struct FontFile {
    const char* path;
    const char* package;
};

constexpr std::array<FontFile, 4> files{{
    {"/usr/share/fonts/opentype/dancingscript/DancingScript-Bold.otf", "fonts-dancingscript"},
    {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", "fonts-liberation"},
    {"/usr/share/fonts/opentype/urw-base35/P052-Roman.otf", "fonts-urw-base35"},
    {"/usr/share/fonts/opentype/urw-base35/P052-Italic.otf", "fonts-urw-base35"},
}};

QFont pixelFont(const QString& family, int pixelSize) {
    QFont font(family);
    // A size in pixels does not depend on the screen's resolution, and without hinting the
    // outlines keep their shape at any scale.
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QStringList Fonts::load() {
    QStringList missing;
    for (const FontFile& file : files) {
        // A negative id means failure, so a file that exists but cannot be loaded as a font is
        // reported too.
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file.path)) < 0) {
            missing << QStringLiteral("%1 (Debian package %2)")
                           .arg(QString::fromLatin1(file.path), QString::fromLatin1(file.package));
        }
    }
    return missing;
}

QFont Fonts::script(int pixelSize) {
    QFont font = pixelFont(QStringLiteral("Dancing Script"), pixelSize);
    font.setBold(true);
    return font;
}

QFont Fonts::sansBold(int pixelSize) {
    QFont font = pixelFont(QStringLiteral("Liberation Sans"), pixelSize);
    font.setBold(true);
    return font;
}

QFont Fonts::serif(int pixelSize, bool italic) {
    QFont font = pixelFont(QStringLiteral("P052"), pixelSize);
    // Roman and italic are two files of one family; this flag chooses between them.
    font.setItalic(italic);
    return font;
}
