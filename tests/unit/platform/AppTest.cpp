/*
 * Checks where App keeps the files of a running instance, which home folder it takes, which Qt
 * settings it chooses and when the instance lock goes. Each test sets the variables App reads
 * through an Environment object, which puts them back at the end; they belong to the whole
 * process, so these tests must not run side by side in threads. The folder tests use real folders
 * with real modes and owners. A usable runtime folder comes first, then a private folder in the
 * cache, and if neither will do the result is empty and `problem` says why.
 */
#include "App.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// In octal the three sets are 0700, 0077 and 0755.
constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions Others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
constexpr QFile::Permissions Open =
    OwnerOnly | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

// Sets environment variables for one test (std::nullopt: unset) and puts the old values back.
class Environment {
public:
    explicit Environment(const std::map<const char*, std::optional<QString>>& values) {
        for (const auto& [name, value] : values) {
            // An unset variable and an empty one read alike as text, so it takes the extra
            // question to put each back as it was.
            saved_[name] =
                qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt;
            Set(name, value);
        }
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            Set(name, value);
    }
    // A copy would put the old values back a second time, perhaps over those of a later object.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    static void Set(const char* name, const std::optional<QString>& value) {
        // A null QString still counts as a value here and sets the variable to empty; only
        // std::nullopt removes it.
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    // The map keeps the pointers and not the texts, so the names have to outlive the object, as
    // string literals do.
    std::map<const char*, std::optional<QString>> saved_;
};

// Returns all the mode bits, including the sticky bit, which QFile::Permissions cannot express. 0
// means that stat failed, since the type bits of an existing file are never all zero.
mode_t ModeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode : 0;
}

// What other users may do in the folder.
QFile::Permissions OthersOf(const QString& folder) {
    return QFileInfo(folder).permissions() & Others;
}
} // namespace

TEST(App, InstanceFolderIsTheRuntimeFolderOrAPrivateFolderInTheCache) {
    QTemporaryDir scratch;
    const QString runtime = scratch.filePath("runtime");
    const QString cache = scratch.filePath("cache");
    ASSERT_TRUE(QDir().mkdir(runtime, OwnerOnly));
    // Nothing makes this folder or its parent beforehand. The second case has App create both, and
    // the later cases find them there and have to accept them again.
    const QString ownCache = cache + "/" + QCoreApplication::applicationName();
    struct Case {
        const char* what;
        std::optional<QString> runtime;
        QString expected;
    };
    for (const Case& c :
         {Case{"a runtime folder", runtime, runtime}, Case{"no runtime folder", std::nullopt, ownCache},
          Case{"an empty name", QString(), ownCache},
          Case{"a runtime folder that is missing", scratch.filePath("gone"), ownCache}}) {
        SCOPED_TRACE(c.what);
        Environment environment({{"XDG_RUNTIME_DIR", c.runtime}, {"XDG_CACHE_HOME", cache}});
        QString problem;
        EXPECT_EQ(App::InstanceFolder(problem), c.expected);
        EXPECT_EQ(OthersOf(c.expected), QFile::Permissions()) << "other users can enter the folder";
    }
}

TEST(App, AFolderOthersMayWriteInIsNeitherUsedNorChanged) {
    struct Case {
        const char* what;
        // Writing is what counts. The sticky bit does not help, as it keeps users from removing
        // each other's files but not from making new ones. Mode 0755 lets others look and is
        // accepted.
        QFile::Permissions runtimeMode;
        mode_t sticky;
        bool runtimeUsed;
    };
    for (const Case& c :
         {Case{"open to all", OwnerOnly | Others, 0, false},
          Case{"open to all, sticky like /tmp", OwnerOnly | Others, S_ISVTX, false},
          Case{"the group may write", OwnerOnly | QFile::WriteGroup | QFile::ExeGroup, 0, false},
          Case{"others may only look", Open, 0, true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir scratch;
        const QString runtime = scratch.filePath("runtime");
        const QString cache = scratch.filePath("cache");
        const QString ownCache = cache + "/" + QCoreApplication::applicationName();
        ASSERT_TRUE(QDir().mkdir(runtime));
        ASSERT_TRUE(QFile::setPermissions(runtime, c.runtimeMode));
        // The sticky bit is added last, because setPermissions() sets a mode without it.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), ModeOf(runtime) | c.sticky), 0);
        const mode_t before = ModeOf(runtime);
        Environment environment({{"XDG_RUNTIME_DIR", runtime}, {"XDG_CACHE_HOME", cache}});
        QString problem;
        EXPECT_EQ(App::InstanceFolder(problem), c.runtimeUsed ? runtime : ownCache);
        EXPECT_EQ(ModeOf(runtime), before) << "the runtime folder's mode changed";
        // A refused folder must also stay empty, so App may not try it out by making something in
        // it.
        EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        if (!c.runtimeUsed) {
            EXPECT_EQ(OthersOf(ownCache), QFile::Permissions()) << "other users can enter the folder";
        }
    }
}

TEST(App, ACacheFolderOthersMayWriteInIsNeitherUsedNorChanged) {
    QTemporaryDir scratch;
    const QString cache = scratch.filePath("cache");
    const QString ownCache = cache + "/" + QCoreApplication::applicationName();
    ASSERT_TRUE(QDir().mkpath(ownCache));
    // The folder has the right name and owner and only its mode is wrong. App must report it and
    // not tighten it, so the mode is compared again at the end.
    ASSERT_TRUE(QFile::setPermissions(ownCache, OwnerOnly | Others));
    Environment environment({{"XDG_RUNTIME_DIR", std::nullopt}, {"XDG_CACHE_HOME", cache}});
    QString problem;
    EXPECT_EQ(App::InstanceFolder(problem), QString());
    EXPECT_TRUE(problem.contains(ownCache)) << problem.toStdString();
    EXPECT_EQ(OthersOf(ownCache), Others);
}

// Without HOME the home folder comes from the password database, never from the root of the
// file system; the instance folder is made there, and nowhere outside a folder of the user's.
TEST(App, WithoutHomeTheHomeFolderIsTheOneThePasswordDatabaseGives) {
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    // Copied at once, because getpwuid() returns storage that a later call may overwrite.
    const QString home = QFile::decodeName(user->pw_dir);
    // Unset and empty count the same. A HOME that holds a path wins over the database, as the last
    // check shows.
    for (const std::optional<QString>& set : {std::optional<QString>(), std::optional<QString>("")}) {
        Environment environment({{"HOME", set}});
        EXPECT_EQ(App::HomeFolder(), home);
    }
    Environment environment({{"HOME", QString("/elsewhere")}});
    EXPECT_EQ(App::HomeFolder(), "/elsewhere");
}

TEST(App, WithNeitherRuntimeFolderNorHomeTheInstanceFolderIsInTheUsersHome) {
    const QString home = QFile::decodeName(::getpwuid(::geteuid())->pw_dir);
    // This test works in the real home folder, so it runs only where that folder exists and
    // belongs to the user.
    if (!QFileInfo(home).isDir() || QFileInfo(home).ownerId() != ::geteuid())
        GTEST_SKIP() << "the user's home folder " << home.toStdString() << " is none of the user's own";
    const QString cache = home + "/.cache";
    const QString ownCache = cache + "/" + QCoreApplication::applicationName();
    // Noted before App runs, so that only folders made by this test are removed. rmdir() takes
    // away empty folders only, so anything else stored there stays.
    const bool cacheExisted = QFileInfo::exists(cache);
    const bool ownExisted = QFileInfo::exists(ownCache);
    {
        // With all three unset, the cache falls back to .cache in the home folder from the
        // password database.
        Environment environment(
            {{"XDG_RUNTIME_DIR", std::nullopt}, {"XDG_CACHE_HOME", std::nullopt}, {"HOME", std::nullopt}});
        QString problem;
        EXPECT_EQ(App::InstanceFolder(problem), ownCache) << problem.toStdString();
    }
    // What the test made goes again.
    if (!ownExisted)
        QDir().rmdir(ownCache);
    if (!cacheExisted)
        QDir().rmdir(cache);
}

TEST(App, NothingIsMadeInAFolderOfAnotherUser) {
    // The superuser may write anywhere, so the system would not refuse here. App has to look at
    // the owner itself before it makes the cache folder.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    QTemporaryDir scratch;
    const QString theirs = scratch.filePath("theirs");
    ASSERT_TRUE(QDir().mkdir(theirs));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    Environment environment({{"XDG_RUNTIME_DIR", std::nullopt}, {"XDG_CACHE_HOME", theirs + "/cache"}});
    QString problem;
    EXPECT_EQ(App::InstanceFolder(problem), QString());
    EXPECT_TRUE(problem.contains(theirs)) << problem.toStdString();
    EXPECT_EQ(QDir(theirs).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST(App, NoInstanceFolderWhereTheCacheCannotHoldAPrivateOne) {
    QTemporaryDir scratch;
    const QString cache = scratch.filePath("cache");
    ASSERT_TRUE(QDir().mkpath(cache));
    // A plain file takes the name that the private folder would need, so the folder cannot be
    // made.
    QFile file(cache + "/" + QCoreApplication::applicationName());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    Environment environment({{"XDG_RUNTIME_DIR", std::nullopt}, {"XDG_CACHE_HOME", cache}});
    QString problem;
    EXPECT_EQ(App::InstanceFolder(problem), QString());
    EXPECT_TRUE(problem.contains(file.fileName())) << problem.toStdString();
}

TEST(App, AFolderOfAnotherUserIsNeverTheInstanceFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a folder to another user";
    QTemporaryDir scratch;
    const QString runtime = scratch.filePath("runtime");
    const QString cache = scratch.filePath("cache");
    const QString ownCache = cache + "/" + QCoreApplication::applicationName();
    // The runtime folder is private by its mode, so the owner alone rules it out.
    ASSERT_TRUE(QDir().mkdir(runtime, OwnerOnly));
    ASSERT_TRUE(QDir().mkpath(ownCache));
    // Given away only after both exist, with their names and places as App expects them.
    for (const QString& folder : {runtime, ownCache})
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    Environment environment({{"XDG_RUNTIME_DIR", runtime}, {"XDG_CACHE_HOME", cache}});
    QString problem;
    EXPECT_EQ(App::InstanceFolder(problem), QString())
        << "neither the runtime folder nor the cache folder is ours";
    EXPECT_TRUE(problem.contains("another user")) << problem.toStdString();
}

TEST(App, AWaylandSessionPrefersXWaylandForAWindowThatStaysOnTop) {
    struct Case {
        const char* what;
        bool staysOnTop;
        // The last of these is what the user had put in QT_QPA_PLATFORM before App was asked.
        std::optional<QString> sessionType, waylandDisplay, display, chosen;
        std::optional<QString> expected;
    };
    const std::optional<QString> unset;
    for (const Case& c : {
             // Qt tries the names in this list from left to right, so Wayland remains if X11
             // fails. The list is set only if the window stays on top, the session type or the
             // Wayland display points to Wayland, DISPLAY is set and the user chose nothing. Each
             // later case takes away or changes part of that.
             Case{"Wayland with XWayland", true, "wayland", "wayland-0", ":0", unset, "xcb;wayland"},
             Case{"a Wayland display alone tells", true, unset, "wayland-0", ":0", unset, "xcb;wayland"},
             Case{"the session type alone tells", true, "wayland", unset, ":0", unset, "xcb;wayland"},
             Case{"not on top", false, "wayland", "wayland-0", ":0", unset, unset},
             Case{"no XWayland", true, "wayland", "wayland-0", unset, unset, unset},
             Case{"an X11 session", true, "x11", unset, ":0", unset, unset},
             Case{"the user chose Wayland", true, "wayland", "wayland-0", ":0", "wayland", "wayland"},
             Case{"the user chose an empty name", true, "wayland", "wayland-0", ":0", "", ""},
         }) {
        SCOPED_TRACE(c.what);
        Environment environment({{"XDG_SESSION_TYPE", c.sessionType},
                                 {"WAYLAND_DISPLAY", c.waylandDisplay},
                                 {"DISPLAY", c.display},
                                 {"QT_QPA_PLATFORM", c.chosen}});
        App::ChooseWindowSystem(c.staysOnTop);
        // Unset and empty are kept apart, because an empty choice of the user has to stay as it
        // is.
        const std::optional<QString> platform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
                                                    ? std::optional(qEnvironmentVariable("QT_QPA_PLATFORM"))
                                                    : unset;
        EXPECT_EQ(platform, c.expected);
    }
}

TEST(App, PicturesGoOverTheConnectionUnlessTheUserChose) {
    // Without a choice the variable becomes 1, which turns off shared memory for pictures under
    // X11. A value the user set is kept, even 0.
    for (const std::optional<QString>& chosen : {std::optional<QString>(), std::optional<QString>("0")}) {
        Environment environment({{"QT_XCB_NO_MITSHM", chosen}});
        App::ChooseDrawingTransport();
        EXPECT_EQ(qEnvironmentVariable("QT_XCB_NO_MITSHM"), chosen.value_or("1"));
    }
}

// The guard taken at start goes as the event loop ends, and with it the lock file and the
// socket, so that nothing is left once the program returns.
TEST(App, TheInstanceLockIsRemovedAsTheEventLoopEnds) {
    // QTemporaryDir makes a folder for its owner alone, so App accepts it as the runtime folder.
    // It is declared before the environment and so is removed after the variable is back.
    QTemporaryDir runtime;
    Environment environment({{"XDG_RUNTIME_DIR", runtime.path()}});
    // False means that no other instance was found, and the call itself takes the lock. Both files
    // must exist at once, before the event loop runs.
    ASSERT_FALSE(App::PrevInstance());
    const QString lock = runtime.filePath(App::EXEName() + ".instance.lock");
    const QString socket = runtime.filePath(App::EXEName() + ".instance");
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_TRUE(QFile::exists(socket));
    // The quit is queued, since quitting before exec() has started would have no effect on it.
    QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(socket));
}
