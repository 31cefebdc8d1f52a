#include "FileListBox.h"

#include <QDir>

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {}

void FileListBox::SetPattern(const QString& pattern) { pattern_ = pattern; }

void FileListBox::SetPath(const QString& folder) {
    clear();
    QDir dir(folder);
    dir.setNameFilters({pattern_}); // name filters ignore letter case by default
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    addItems(dir.entryList());
}

QString FileListBox::List(int index) const {
    const QListWidgetItem* entry = item(index);
    return entry ? entry->text() : QString();
}
