/*
 * Fills a list widget with the matching file names of a folder and reports on stderr the ones it
 * leaves out. SetPath reads the folder twice: once through QDir for the names to show, and once
 * through the standard library for names that QDir does not return. Both passes use the pattern
 * stored by SetPattern, so it has to be set first.
 */
#include "FileListBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// The name as one line of text: each control character, a line break too, as \xNN.
QString Printable(const QString& name) {
    QString shown;
    for (const QChar c : name) {
        if (IsControl(c))
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void NoteLeftOut(const QString& folder, const QString& name, const char* why) {
    QTextStream(stderr) << QCoreApplication::applicationName() << ": "
                        << QDir(folder).filePath(Printable(name)) << " is left out of the list: " << why
                        << '\n';
}
} // namespace

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {}

// The list itself stays as it is until the next SetPath.
void FileListBox::SetPattern(const QString& pattern) {
    pattern_ = pattern;
}

void FileListBox::SetPath(const QString& folder) {
    clear();
    QDir dir(folder);
    dir.setNameFilters({pattern_}); // name filters ignore letter case by default
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList names = dir.entryList();
    // Runs before the names are added, so that each row's text is a name that can be opened as it
    // stands.
    names.removeIf([&](const QString& name) {
        if (std::none_of(name.begin(), name.end(), IsControl))
            return false;
        NoteLeftOut(folder, name, "its name holds a line break or another control character");
        return true;
    });
    addItems(names);
    NoteUndecodableNames(folder);
}

void FileListBox::NoteUndecodableNames(const QString& folder) const {
    // The toolkit skips a name that is no valid text in the system's encoding; it is told here.
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(QFile::encodeName(folder).toStdString(), error)) {
        const std::string& raw = entry.path().filename().native();
        const QString name = QFile::decodeName(QByteArray::fromStdString(raw));
        // A name is undecodable when decoding and encoding it again does not give back the same
        // bytes. The pattern and file type are checked too, so that only files the list would have
        // shown are noted.
        if (QFile::encodeName(name).toStdString() != raw && QDir::match(pattern_, name) &&
            entry.is_regular_file(error))
            NoteLeftOut(folder, name, "its name is no valid text");
    }
}

QString FileListBox::List(int index) const {
    // item() gives null for an index outside the list, which becomes an empty name.
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}
