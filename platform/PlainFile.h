#pragma once

#include <QString>

// Opens the plain file at `path` (or the one whose name differs from it only in letter case,
// when `path` is missing) for reading without ever waiting, and gives its descriptor, or -1
// with what is wrong in `problem`. Links are resolved once, and what they lead to is looked at
// before it is opened: a pipe or a device file found there is not opened at all. The opening
// itself follows no further link and does not wait for a pipe's other end, and what it opened
// is checked again, so that a pipe, a device file or a link put in the file's place between
// the look and the opening is refused at once.
int OpenPlainFile(const QString& path, QString* problem = nullptr);
