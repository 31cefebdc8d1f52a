#pragma once

#include <QString>

// The system's folder queries. Each gives the folder, or an empty text where the call fails
// (this system has no Windows folder and no Windows system folder).
QString GetWindowsDirectory();
QString GetSystemDirectory();
QString GetTempPath();

// The long form of an existing path; an empty text when the path does not exist.
QString GetLongPathName(const QString& path);
