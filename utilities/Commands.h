#pragma once

#include "Flag.h"

#include <QString>

class QWidget;

// Folder, path, file, window and message routines that both programs carry.
namespace Commands {

// The program's and the system's folders and names; every folder ends in a separator.
extern QString AppPath;
extern QString AppTitle;
extern QString AppExeName;
extern QString IniFile;
extern QString WinIniFile;
extern QString WinDir;
extern QString SysDir;
extern QString TempDir;
extern QString CmdLine;
extern QString NewLine;

// Fills the folder texts above from the running program and the system.
void InitSystemPaths();

// Centres the window horizontally and in the upper 90 % of the screen, never off its top
// or left edge.
void CenterForm(QWidget* form);

// True (-1) makes the window topmost, False (0) takes it out of the topmost band, any
// other flag only raises it above the ordinary windows. Lets pending events run after.
void SetTopmost(QWidget* form, const Flag& flag);

// True when the path names a plain file that can be opened for reading; a missing name is
// matched without regard to letter case, as Windows does (CaseBlindPath.h). Never waits: a pipe
// or a device file, even one put in the file's place meanwhile, is no file.
Flag FileExists(const QString& path);
// Why FileExists gives False for the path, in a few words; empty when it gives True.
QString FileProblem(const QString& path);

QString GetWindowsDir();
QString GetSystemDir();
QString GetTempDir();

// Appends a separator to the text unless it already ends in one ("\" or "/"); returns it.
QString AddBackslash(QString& text);

// Kind 1 information, 2 exclamation, 3 error, 4 question; any other kind shows nothing.
// An empty title is replaced by AppTitle, in the caller's variable too.
void ShowMessage(const QString& prompt, qint16 kind, QString& title);

// The text before its last dot, when at least one character follows that dot.
QString StripExtension(const QString& fileName);

// The long form of an existing path; a path that does not exist comes back re-cased.
QString GetLongName(const QString& path);

} // namespace Commands
