#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

}  // namespace
}  // namespace zpeek::test

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
