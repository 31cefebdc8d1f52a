/*
 * Fills a folder with good names, names with control characters and names that are no valid text,
 * then checks what FileListBox lists and what it reports on stderr about the rest. CapturedErrors
 * points the process's stderr at a temporary file from its construction until Text is first
 * called, so it has to enclose the SetPath call that reads the folder.
 */
#include "FileListBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// What is written to stderr while it lives.
class CapturedErrors {
public:
    CapturedErrors() {
        // Text still buffered from before goes to the real stderr, not into the capture.
        std::fflush(stderr);
        if (file_.open()) {
            saved_ = ::dup(STDERR_FILENO);
            ::dup2(file_.handle(), STDERR_FILENO);
        }
    }
    ~CapturedErrors() { Text(); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;
    // The first call ends the capture and keeps its text; later calls, the destructor's among
    // them, find saved_ at -1 and change nothing.
    QString Text() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
            // The redirected stderr shares this file's position, which stands at the end after
            // writing.
            file_.seek(0);
            text_ = QString::fromLocal8Bit(file_.readAll());
        }
        return text_;
    }

private:
    QTemporaryFile file_;
    int saved_ = -1;
    QString text_;
};

QStringList Listed(const FileListBox& box) {
    QStringList names;
    for (int i = 0; i < box.ListCount(); ++i)
        names << box.List(i);
    return names;
}
} // namespace

TEST(FileListBox, ListsPlayableNamesAndTellsWhichItLeavesOut) {
    QTemporaryDir folder;
    const QByteArray base = QFile::encodeName(folder.path()) + '/';
    for (const QByteArray& name :
         {QByteArray("Klack.wav"), QByteArray("Gr\xc3\xbcn.wav"), QByteArray("bad\xff.wav"),
          QByteArray("two\nlines.wav"), QByteArray("tab\tbed.wav"), QByteArray("bad\xfe.txt")}) {
        // Opened by its bytes: a name that is no valid text has no QString that stands for it.
        FILE* made = std::fopen((base + name).constData(), "w");
        ASSERT_NE(made, nullptr) << name.toStdString();
        std::fclose(made);
    }
    FileListBox box;
    box.SetPattern("*.wav");
    CapturedErrors errors;
    box.SetPath(folder.path());
    const QString told = errors.Text();

    EXPECT_EQ(Listed(box), QStringList({QString::fromUtf8("Gr\xc3\xbcn.wav"), "Klack.wav"}));
    for (const QString& name : Listed(box))
        EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(name))) << "a listed name finds its file";
    // The three are "bad\xff.wav", "two\nlines.wav" and "tab\tbed.wav"; "bad\xfe.txt" does not
    // match the pattern.
    EXPECT_EQ(told.count("is left out of the list"), 3) << told.toStdString();
    EXPECT_TRUE(told.contains("two\\x0alines.wav")) << told.toStdString();
    EXPECT_TRUE(told.contains("tab\\x09bed.wav")) << told.toStdString();
    EXPECT_TRUE(told.contains("no valid text")) << told.toStdString();
    EXPECT_FALSE(told.contains(".txt")) << "only what the pattern would list is told";
}
