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
    // Lists the folder anew; a folder that is missing or unreadable gives an empty list.
    void SetPath(const QString& folder);

    int ListCount() const { return count(); }
    // The file name at the 0-based index, without folder.
    QString List(int index) const;

private:
    QString pattern_ = QStringLiteral("*.*");
};
