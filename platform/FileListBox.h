#pragma once

#include <QListWidget>

// A list of the names of the files in one folder that match a pattern, sorted by name
// without regard to letter case. The pattern, like the file system this program was made
// for, does not care about letter case either: "*.wav" also lists "DRUM.WAV".
class FileListBox : public QListWidget {
    Q_OBJECT

public:
    explicit FileListBox(QWidget* parent = nullptr);

    void SetPattern(const QString& pattern);
    // Lists the folder anew; a folder that is missing or unreadable gives an empty list. A file
    // whose name is no valid text, or holds a line break or another control character, is left
    // out with a note on stderr: it could not be shown as one line, nor found again by the name
    // shown.
    void SetPath(const QString& folder);

    int ListCount() const { return count(); }
    // The file name at the 0-based index, without folder.
    QString List(int index) const;

private:
    void NoteUndecodableNames(const QString& folder) const;

    QString pattern_ = QStringLiteral("*.*");
};
