/*
 * Keeps the shared folder and name texts and offers helpers for windows, files, messages and path
 * text. InitSystemPaths has to run before the folder texts are read; until then they are empty.
 * Folder queries pass through AddBackslash, so callers can append a file name directly. FileExists
 * rests on FileProblem, where an empty text means success.
 */
#include "Commands.h"

#include "App.h"
#include "Events.h"
#include "FrameWaiter.h"
#include "MessageBox.h"
#include "PlainFile.h"
#include "SystemFolders.h"
#include "WindowPos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <unistd.h>

namespace Commands {

QString AppPath;
// InitSystemPaths does not set this one; ShowMessage reads it whenever its caller passes an empty
// title.
QString AppTitle;
QString AppExeName;
QString IniFile;
QString WinIniFile;
QString WinDir;
QString SysDir;
QString TempDir;
QString CmdLine;
QString NewLine;

namespace {
bool IsSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// The folder text as the folder queries hand it on: with a trailing separator, and a lone
// separator when the query failed.
QString WithSeparator(QString folder) {
    // The by-value parameter gives AddBackslash a variable to change, since a temporary cannot
    // bind to its non-const reference.
    return AddBackslash(folder);
}

int Nearest(double x) {
    return static_cast<int>(std::nearbyint(x));
}
} // namespace

void InitSystemPaths() {
    AppPath = App::Path();
    AddBackslash(AppPath);
    AppExeName = App::EXEName();
    WinDir = GetWindowsDir();
    SysDir = GetSystemDir();
    TempDir = GetTempDir();
    // Needs WinDir to be set already, with its trailing separator.
    WinIniFile = WinDir + QStringLiteral("Win.ini");
    NewLine = QStringLiteral("\r\n");
}

void CenterForm(QWidget* form) {
    const auto centre = [form] {
        const QRect screen = form->screen()->geometry();
        const QRect outer = form->frameGeometry();
        // With a screen 1080 high and a window 400 high, this gives 972 / 2 - 200 = 286.
        const int top = Nearest(0.9 * screen.height()) / 2 - outer.height() / 2;
        const int left = screen.width() / 2 - outer.width() / 2;
        // A window larger than the screen gives a negative offset, which is raised to 0. Adding
        // the screen's own origin keeps the window on its screen when several share one desktop.
        form->move(screen.left() + std::max(left, 0), screen.top() + std::max(top, 0));
    };
    centre();
    // A window not shown yet has no frame: its outer size is only its inside. It is centred
    // again by its real outer size as soon as the window manager has framed it.
    if (!form->isVisible())
        new FrameWaiter(form, centre);
}

void SetTopmost(QWidget* form, const Flag& flag) {
    const int insertAfter = flag == FlagTrue ? HWND_TOPMOST : flag == FlagFalse ? HWND_NOTOPMOST : HWND_TOP;
    SetWindowPos(form, insertAfter);
    // Other handlers may run in here, before the caller gets control back.
    DoEvents();
}

Flag FileExists(const QString& path) {
    return ToFlag(FileProblem(path).isEmpty());
}

QString FileProblem(const QString& path) {
    QString problem;
    const int file = OpenPlainFile(path, &problem);
    if (file >= 0)
        ::close(file);
    return problem;
}

QString GetWindowsDir() {
    return WithSeparator(GetWindowsDirectory());
}

QString GetSystemDir() {
    return WithSeparator(GetSystemDirectory());
}

QString GetTempDir() {
    return WithSeparator(GetTempPath());
}

QString AddBackslash(QString& text) {
    // The empty test comes first because back() needs at least one character; an empty text
    // becomes a lone separator.
    if (text.isEmpty() || !IsSeparator(text.back()))
        text += QDir::separator();
    return text;
}

void ShowMessage(const QString& prompt, qint16 kind, QString& title) {
    if (title.isEmpty())
        title = AppTitle;
    if (kind == 1)
        MsgBox(prompt, MessageIcon::Information, title);
    if (kind == 2)
        MsgBox(prompt, MessageIcon::Exclamation, title);
    if (kind == 3)
        MsgBox(prompt, MessageIcon::Critical, title);
    if (kind == 4)
        MsgBox(prompt, MessageIcon::Question, title);
}

QString StripExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" becomes "a.tar", while "name." and "name" come back unchanged.
    if (dot < 0 || dot == fileName.size() - 1)
        return fileName;
    return fileName.left(dot);
}

QString GetLongName(const QString& path) {
    const QString longName = GetLongPathName(path);
    if (!longName.isEmpty())
        return longName;
    QString text = path;
    // Starts at 1 so that a previous character exists; the first one is raised after the loop. For
    // example, "my-FILES/read_me.TXT" becomes "My-Files/Read_Me.txt".
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar before = text[i - 1];
        const bool wordStart = before == QLatin1Char(' ') || before == QLatin1Char('-') ||
                               before == QLatin1Char('(') || before == QLatin1Char('_') ||
                               IsSeparator(before);
        text[i] = wordStart ? text[i].toUpper() : text[i].toLower();
    }
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace Commands
