/*
 * Builds small folders of real entries and checks which path CaseBlindPath returns for a name
 * asked for in another letter case. Make plants the entries in a fresh temporary folder, then the
 * asked and the found path are compared as whole strings, so a name without a match has to come
 * back just as it was given. The second test also moves the process into its temporary folder and
 * back again.
 */
#include "CaseBlindPath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray Name(const QString& path) {
    return QFile::encodeName(path);
}

// Makes the entries of a folder, in order: "name/" a folder, "name|" a pipe, "name>target" a
// link, anything else an empty file. False when one cannot be made.
bool Make(const QString& folder, const QStringList& entries) {
    // The order matters: "SUB/" has to stand before "SUB/LOUD.wav", for the file is opened in a
    // folder that must exist by then.
    for (const QString& entry : entries) {
        const QString path = folder + "/" + entry.section('>', 0, 0);
        bool made = false;
        // Tested first, so a target may itself end in "/" or "|". symlink() does not ask whether
        // the target exists, which is how "loud.wav>nowhere" becomes a dangling link.
        if (entry.contains('>'))
            made = ::symlink(Name(entry.section('>', 1)).constData(), Name(path).constData()) == 0;
        else if (entry.endsWith('/'))
            made = ::mkdir(Name(path.chopped(1)).constData(), 0700) == 0;
        else if (entry.endsWith('|'))
            made = ::mkfifo(Name(path.chopped(1)).constData(), 0600) == 0;
        else
            made = QFile(path).open(QIODevice::WriteOnly);
        if (!made)
            return false;
    }
    return true;
}
} // namespace

TEST(CaseBlindPath, AMissingNameFindsTheEntryThatDiffersOnlyInLetterCase) {
    struct Case {
        const char* what;
        QStringList entries;
        QString asked, found;
    };
    // In byte order capitals come before small letters: of "loud.WAV", "Loud.wav" and "LOUD.WAV"
    // the last wins, as 'L' sorts before 'l' and then 'O' before 'o'.
    const Case cases[] = {
        {"the exact name wins", {"loud.wav", "LOUD.WAV"}, "loud.wav", "loud.wav"},
        {"the exact name wins in any order", {"LOUD.WAV", "loud.wav"}, "LOUD.WAV", "LOUD.WAV"},
        {"another case", {"LOUD.WAV"}, "LOUD.wav", "LOUD.WAV"},
        {"letters beyond ASCII", {"GRÖßE.WAV"}, "größe.wav", "GRÖßE.WAV"},
        {"several: the first in byte order", {"loud.WAV", "Loud.wav", "LOUD.WAV"}, "lOuD.wav", "LOUD.WAV"},
        {"nothing matches", {"LOUDER.WAV", "LOU.WAV", "other.wav"}, "LOUD.wav", "LOUD.wav"},
        {"a different letter is no case", {"Grösse.wav"}, "GRÖßE.wav", "GRÖßE.wav"},
        {"an empty folder", {}, "LOUD.wav", "LOUD.wav"},
        {"a folder is found as a name", {"SOUNDS.WAV/"}, "sounds.wav", "SOUNDS.WAV"},
        {"a pipe is found as a name", {"PIPE.WAV|"}, "pipe.wav", "PIPE.WAV"},
        {"a dangling link is an exact name", {"loud.wav>nowhere", "LOUD.WAV"}, "loud.wav", "loud.wav"},
        {"a folder's case is not matched", {"SUB/", "SUB/LOUD.wav"}, "sub/LOUD.wav", "sub/LOUD.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(Make(dir.path(), c.entries));
        EXPECT_EQ(CaseBlindPath(dir.path() + "/" + c.asked), dir.path() + "/" + c.found);
    }
}

TEST(CaseBlindPath, PathsWithoutAFolderOrANameStayAsTheyAre) {
    QTemporaryDir dir;
    ASSERT_TRUE(Make(dir.path(), {"LOUD.WAV"}));
    // The current folder belongs to the whole process, and dir deletes its folder at the end, so
    // the old one is kept to go back to.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_EQ(CaseBlindPath("loud.wav"), "LOUD.WAV") << "a bare name is looked for in the current folder";
    EXPECT_EQ(CaseBlindPath(""), "");
    EXPECT_EQ(CaseBlindPath(dir.path() + "/missing/"), dir.path() + "/missing/");
    EXPECT_EQ(CaseBlindPath(dir.path() + "/missing/LOUD.wav"), dir.path() + "/missing/LOUD.wav");
    ASSERT_TRUE(QDir::setCurrent(before));
}
