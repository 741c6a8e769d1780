#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "MemoryStore.h"
#include "QtSettingsStore.h"
#include "RecentFiles.h"

namespace zpeek::test {
namespace {

// Each test gets its own configuration folder, and a fresh store and menu per "run" of the program.
class RecentFilesOnDisk : public ::testing::Test {
protected:
    // Qt fixes the user's configuration folder on first use, so the folder is set once in main and
    // emptied before each test.
    void SetUp() override { QDir(configDir() + "/ZPEEK").removeRecursively(); }
    static QString configDir() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

    std::vector<std::string> list() {
        QtSettingsStore store;
        return {store.read("ZPEEK", "Recent Files", "File1"), store.read("ZPEEK", "Recent Files", "File2"),
                store.read("ZPEEK", "Recent Files", "File3")};
    }
    void openAll(std::initializer_list<const char*> paths) {
        for (const char* p : paths) {
            QtSettingsStore store;
            FakeMenu menu;
            RecentFiles(store, menu).AddRecentFile(p);
        }
    }
};

using List = std::vector<std::string>;

TEST_F(RecentFilesOnDisk, NewestFirstThreeKept) {
    openAll({"A", "B", "C", "D"});
    EXPECT_EQ(list(), (List{"D", "C", "B"}));
    openAll({"B"});
    EXPECT_EQ(list(), (List{"D", "C", "B"}));
    openAll({"d"});  // case differs: a different entry
    EXPECT_EQ(list(), (List{"d", "D", "C"}));
}

TEST_F(RecentFilesOnDisk, OneFileLeavesTheOtherCaptionsAlone) {
    openAll({"/home/u/only.bin"});
    EXPECT_EQ(list(), (List{"/home/u/only.bin", "", ""}));
    QtSettingsStore store;
    FakeMenu menu;
    RecentFiles(store, menu).LoadRecentFiles();
    EXPECT_EQ(menu.captions[3], "/home/u/only.bin");
    EXPECT_EQ(menu.captions[4], "Recent File 2");
    EXPECT_EQ(menu.captions[5], "Recent File 3");
}

TEST_F(RecentFilesOnDisk, FirstRunHasNoEntries) {
    QtSettingsStore store;
    FakeMenu menu;
    RecentFiles recent(store, menu);
    recent.LoadRecentFiles();
    EXPECT_EQ(menu.captions[3], "Recent File 1");
    EXPECT_FALSE(recent.IsRecentFile("Recent File 1"));
}

TEST_F(RecentFilesOnDisk, PathsKeepTheirExactBytes) {
    const std::string latin1 = "/data/caf\xe9.bin";  // not UTF-8
    const std::string spaced = "/data/my file [1]; =x.bin";
    openAll({latin1.c_str(), spaced.c_str(), "/data/日本.bin"});
    EXPECT_EQ(list(), (List{"/data/日本.bin", spaced, latin1}));
}

TEST_F(RecentFilesOnDisk, TheFileLandsInTheUsersConfigFolder) {
    openAll({"x"});
    EXPECT_TRUE(QFile::exists(configDir() + "/ZPEEK/ZPEEK.ini"));
}

QString iniPath() {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + "/ZPEEK/ZPEEK.ini";
}

void writeIni(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(iniPath()).absolutePath());
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST_F(RecentFilesOnDisk, GarbageReadsAsEmptyAndALaterOpenRecords) {
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i) garbage.append(static_cast<char>((i * 7919) % 251));
    garbage.append("\n[Recent%20Files\nFile1=\"unterminated\n\xff=");
    writeIni(garbage);
    EXPECT_EQ(list()[1], "");
    openAll({"/after/garbage"});
    EXPECT_EQ(list()[0], "/after/garbage");
}

TEST_F(RecentFilesOnDisk, ADirectoryInPlaceOfTheFileReadsAsEmptyAndNothingBreaks) {
    QDir().mkpath(iniPath());
    auto readThenRecord = [this] {
        const bool empty = list() == List(3);
        openAll({"/x"});  // cannot be kept, but does not fail
        std::exit(empty && QFileInfo(iniPath()).isDir() ? 0 : 1);
    };
    // Run in a program of its own: Qt keeps a write it could not save for the rest of the process,
    // which must not leak into the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readThenRecord(), ::testing::ExitedWithCode(0), "");
}

TEST_F(RecentFilesOnDisk, AnUnreadableFileReadsAsEmpty) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    openAll({"/secret"});
    QFile(iniPath()).setPermissions({});
    EXPECT_EQ(list()[0], "");
    QFile(iniPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(RecentFilesOnDisk, TwoProgramsAddingAtOnceLoseNoUpdate) {
    const int n = 40;
    QProcess a, b;
    for (auto [p, prefix] : {std::pair{&a, "/a/"}, std::pair{&b, "/b/"}})
        p->start(QCoreApplication::applicationFilePath(), {"--add-recent", prefix, QString::number(n)});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);
    const List l = list();
    // Each add is whole: the newest entry is one program's last, no entry is doubled, and each
    // program's entries keep the order it added them in.
    EXPECT_TRUE(l[0] == "/a/" + std::to_string(n - 1) || l[0] == "/b/" + std::to_string(n - 1)) << l[0];
    EXPECT_NE(l[0], l[1]);
    EXPECT_NE(l[1], l[2]);
    EXPECT_NE(l[0], l[2]);
    auto number = [](const std::string& s) { return std::stoi(s.substr(3)); };
    for (int i = 0; i < 2; ++i)
        for (int j = i + 1; j < 3; ++j)
            if (l[i].substr(0, 3) == l[j].substr(0, 3)) {
                EXPECT_GT(number(l[i]), number(l[j]));
            }
    QSettings ini(iniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.status(), QSettings::NoError);
}

TEST_F(RecentFilesOnDisk, AChangeMadeExclusivelyIsNeverLostToAnotherProgram) {
    // Each program adds one to a counter 150 times, reading and writing it under the store's lock.
    const int n = 150;
    QProcess a, b;
    for (QProcess* p : {&a, &b})
        p->start(QCoreApplication::applicationFilePath(), {"--count", QString::number(n)});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    QtSettingsStore store;
    EXPECT_EQ(store.read("ZPEEK", "Test", "Count"), std::to_string(2 * n));
}

// A change is never made without the lock: a lock a running program holds makes the change give up (it
// does not run, and the caller hears so), and a lock left by a program that has ended is taken over.
TEST_F(RecentFilesOnDisk, AChangeIsMadeUnderTheLockOrNotAtAll) {
    const QString lockPath = configDir() + "/ZPEEK/ZPEEK.update.lock";
    QDir().mkpath(configDir() + "/ZPEEK");
    QtSettingsStore store;
    bool ran = false;
    {
        QLockFile held(lockPath);  // held by this program, which is running
        ASSERT_TRUE(held.tryLock(0));
        EXPECT_FALSE(store.exclusive("ZPEEK", [&] { ran = true; }));
        EXPECT_FALSE(ran);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QLockFile left(lockPath);
        ::_exit(left.tryLock(0) ? 0 : 1);  // ends holding it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(QFile::exists(lockPath));
    EXPECT_TRUE(store.exclusive("ZPEEK", [&] {
        ran = true;
        store.write("ZPEEK", "Test", "Value", "1");
    }));
    EXPECT_TRUE(ran);
    EXPECT_EQ(store.read("ZPEEK", "Test", "Value"), "1");
}

// Whatever stands in place of the settings file or its lock, a run of the program neither blocks nor
// writes there. Each case runs in a program of its own, ended by an alarm if it blocks.
TEST_F(RecentFilesOnDisk, ASettingsPathThatIsNotARegularFileIsNeitherReadNorWritten) {
    const QString lock = configDir() + "/ZPEEK/ZPEEK.update.lock";
    const QString elsewhere = configDir() + "/fifo-elsewhere";
    struct Case {
        const char* name;
        std::function<void()> make;
        QString check;  // the path that must still be a FIFO afterwards
        List after;     // the list once a file was opened
    };
    const Case cases[] = {
        {"the file is a FIFO", [] { ::mkfifo(QFile::encodeName(iniPath()).constData(), 0600); }, iniPath(),
         List(3)},
        // The settings file itself is sound, so the open is recorded, only without the lock.
        {"the lock file is a FIFO", [&] { ::mkfifo(QFile::encodeName(lock).constData(), 0600); }, lock,
         List{"/x", "", ""}},
        {"the file links to a FIFO",
         [&] {
             ::mkfifo(QFile::encodeName(elsewhere).constData(), 0600);
             QFile::link(elsewhere, iniPath());
         },
         // A link is never followed: the first write puts a file of its own in its place.
         elsewhere, List{"/x", "", ""}},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QFile::remove(elsewhere);
        QDir().mkpath(configDir() + "/ZPEEK");
        c.make();
        auto run = [&] {
            ::alarm(5);
            const bool empty = list() == List(3);
            openAll({"/x"});
            QFileInfo after(c.check);
            std::exit(empty && list() == c.after && !after.isFile() && after.exists() ? 0 : 1);
        };
        EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
    }
}

// A link in place of one of the program's own files (the settings, the lock, a text) is never read or
// written through: a write replaces the link with a file of its own, and the file it led to (here the
// one on view) keeps every byte.
TEST_F(RecentFilesOnDisk, ALinkInPlaceOfAnOwnFileIsReplacedNeverFollowed) {
    const QString viewed = configDir() + "/viewed.bin";
    const QByteArray bytes("[Recent Files]\nFile1=/from/the/viewed/file\n");
    const QString lock = configDir() + "/ZPEEK/ZPEEK.update.lock";
    const QString text = configDir() + "/ZPEEK/marks-1.txt";
    struct Case {
        const char* name;
        QString link;
        std::function<void(QtSettingsStore&)> write;
    };
    const Case cases[] = {
        {"the settings file", iniPath(), [](QtSettingsStore& s) { s.write("ZPEEK", "Test", "Key", "v"); }},
        {"the settings file, under the lock", iniPath(),
         [](QtSettingsStore& s) { s.exclusive("ZPEEK", [&] { s.write("ZPEEK", "Test", "Key", "v"); }); }},
        {"the lock", lock,
         [](QtSettingsStore& s) { s.exclusive("ZPEEK", [&] { s.write("ZPEEK", "Test", "Key", "v"); }); }},
        {"a text", text,
         [](QtSettingsStore& s) { EXPECT_TRUE(s.writeText("ZPEEK", "marks-1.txt", "marks")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        QDir().mkpath(configDir() + "/ZPEEK");
        {
            QFile f(viewed);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        ASSERT_TRUE(QFile::link(viewed, c.link));
        QtSettingsStore store;
        // What the link leads to is not read as the program's own.
        EXPECT_EQ(store.read("ZPEEK", "Recent Files", "File1"), "");
        EXPECT_EQ(store.readText("ZPEEK", "marks-1.txt"), "");
        c.write(store);
        QFile f(viewed);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
        EXPECT_FALSE(QFileInfo(viewed).isSymLink());
        if (c.link != lock) {
            EXPECT_FALSE(QFileInfo(c.link).isSymLink());
            EXPECT_TRUE(QFileInfo(c.link).isFile());
        }
        if (c.link == text) {
            EXPECT_EQ(store.readText("ZPEEK", "marks-1.txt"), "marks");
        } else {
            EXPECT_EQ(QtSettingsStore().read("ZPEEK", "Test", "Key"), "v");
        }
    }
}

// A long text is kept in a file of its own beside the settings, replaced whole, removed when emptied; a
// name that would leave the folder is refused, and a FIFO in a text's place is neither read nor written.
TEST_F(RecentFilesOnDisk, ATextIsAFileOfItsOwnBesideTheSettings) {
    QtSettingsStore store;
    const std::string big(300000, 'x');
    EXPECT_TRUE(store.writeText("ZPEEK", "marks-1.txt", big));
    const QString path = configDir() + "/ZPEEK/marks-1.txt";
    EXPECT_EQ(QFileInfo(path).size(), 300000);
    EXPECT_EQ(store.readText("ZPEEK", "marks-1.txt"), big);
    EXPECT_TRUE(store.writeText("ZPEEK", "marks-1.txt", "short"));
    EXPECT_EQ(QtSettingsStore().readText("ZPEEK", "marks-1.txt"), "short");
    EXPECT_TRUE(store.writeText("ZPEEK", "marks-1.txt", ""));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(store.readText("ZPEEK", "marks-1.txt"), "");
    for (const char* name : {"../escape.txt", "a/b", "", ".hidden", "sp ace"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(store.writeText("ZPEEK", name, "x"));
        EXPECT_EQ(store.readText("ZPEEK", name), "");
    }
    EXPECT_FALSE(QFileInfo::exists(configDir() + "/escape.txt"));
    const QString fifo = configDir() + "/ZPEEK/marks-2.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(store.readText("ZPEEK", "marks-2.txt"), "");  // a FIFO's open would block
    EXPECT_FALSE(store.writeText("ZPEEK", "marks-2.txt", "x"));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

TEST_F(RecentFilesOnDisk, ARelativeConfigHomeIsIgnored) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* xdg : {"relative/config", "", "./config"}) {
        SCOPED_TRACE(xdg);
        qputenv("XDG_CONFIG_HOME", xdg);
        openAll({"/from/relative"});
        EXPECT_TRUE(QFile::exists(home.path() + "/.config/ZPEEK/ZPEEK.ini"));
        EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/relative"));
        EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + "/config"));
        EXPECT_EQ(list()[0], "/from/relative");
    }
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldXdg);
}

// Without a usable HOME the settings go to the home folder the password database names, never to "/".
TEST_F(RecentFilesOnDisk, WithoutAUsableHomeThePasswordDatabaseNamesIt) {
    const passwd* user = ::getpwuid(::getuid());
    if (!user || !user->pw_dir || user->pw_dir[0] != '/') GTEST_SKIP() << "no home folder in the database";
    const QString expected = QFile::decodeName(user->pw_dir) + "/.config";
    const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_CONFIG_HOME");
    const bool hadHome = qEnvironmentVariableIsSet("HOME");
    qunsetenv("XDG_CONFIG_HOME");
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        SCOPED_TRACE(home ? home : "unset");
        home ? qputenv("HOME", home) : qunsetenv("HOME");
        EXPECT_EQ(QtSettingsStore::configHome(), expected);
    }
    hadHome ? qputenv("HOME", oldHome) : qunsetenv("HOME");
    qputenv("XDG_CONFIG_HOME", oldXdg);
}

}  // namespace
}  // namespace zpeek::test

// Helper mode for the two-program test: adds <prefix>0 .. <prefix>(n-1) as recent files.
static int addRecent(const std::string& prefix, int n) {
    for (int i = 0; i < n; ++i) {
        zpeek::QtSettingsStore store;
        zpeek::test::FakeMenu menu;
        zpeek::RecentFiles(store, menu).AddRecentFile(prefix + std::to_string(i));
    }
    return 0;
}

// Helper mode for the counter test: a change the store gives up is tried again, as a user would.
static int count(int n) {
    zpeek::QtSettingsStore store;
    for (int i = 0; i < n; ++i)
        while (!store.exclusive("ZPEEK", [&] {
            const std::string v = store.read("ZPEEK", "Test", "Count");
            store.write("ZPEEK", "Test", "Count", std::to_string((v.empty() ? 0 : std::stoi(v)) + 1));
        })) {
        }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--count") {
        QCoreApplication app(argc, argv);
        return count(std::atoi(argv[2]));
    }
    if (argc == 4 && std::string(argv[1]) == "--add-recent") {
        QCoreApplication app(argc, argv);
        return addRecent(argv[2], std::atoi(argv[3]));
    }
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
