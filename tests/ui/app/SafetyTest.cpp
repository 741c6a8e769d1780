/*
 * Opens, scrolls, searches and prints files in the running program, and checks that odd names work
 * and contents stay as they were. One test follows a non-UTF-8 name by path and through the recent
 * files. The other compares a snapshot of size, bytes and times from before the work with one from
 * after it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QTest>
#include <fstream>
#include <sstream>

#include "QtPagePrinter.h"
#include "StartPath.h"
#include "UiFixture.h"
#include "ZScrollBar.h"

namespace zpeek::test {
namespace {

using Safety = AppTest;

TEST_F(Safety, ANameThatIsNotUtf8OpensFromTheCommandLineAndAgainFromTheRecentFiles) {
    // Neither byte is valid here: 0xE9 needs continuation bytes after it, and 0xFF never occurs in
    // UTF-8.
    const std::string name = "caf\xe9 \xff.bin";
    makeFile(name, "latin-1 named file");
    const std::string path = startPath(name, dir.path().toStdString());
    app->fileCommands().openPath(path);
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(row(1)->text().left(18), "latin-1 named file");
    EXPECT_EQ(app->window().recentCaption(3), path);

    app->fileCommands().openPath(makeFile("other", "other file"));
    app->window().fileItem(4)->trigger();  // the Latin-1 one, now second
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(row(1)->text().left(18), "latin-1 named file");
    ::unlink(path.c_str());  // the temporary folder's clean-up cannot name it
}

struct Snapshot {
    std::string bytes;
    timespec mtime{}, ctime{};
    off_t size = 0;
};

Snapshot snapshot(const std::string& path) {
    Snapshot s;
    struct stat st {};
    // A failed stat does not stop the test; the zeroed st then gives zero size and times.
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    s.size = st.st_size;
    std::ostringstream all;
    all << std::ifstream(path, std::ios::binary).rdbuf();
    s.bytes = all.str();
    return s;
}

TEST_F(Safety, OpeningScrollingSearchingAndPrintingNeverTouchTheFile) {
    std::string data;
    // Neighbours differ by 131 modulo 256 (0, 131, 6, ...), so neither 41 42 nor "zz" occurs and
    // the searches below find no match to stop at.
    for (int i = 0; i < 300000; ++i) data += static_cast<char>(i * 131 % 256);
    const std::string path = makeFile("fixture.bin", data);
    ::sleep(0);
    const Snapshot before = snapshot(path);
    const QString pdf = dir.filePath("out.pdf");
    app->printer = [&] { return std::make_unique<QtPagePrinter>(pdf); };

    app->fileCommands().openPath(path);
    ZScrollBar* blobs = app->window().bar(Bar::Blobs);
    QTest::mouseClick(blobs, Qt::LeftButton, {}, QPoint(blobs->width() / 2, blobs->height() - 30));
    app->window().bar(Bar::Bytes)->setFocus();
    QTest::keyClick(app->window().bar(Bar::Bytes), Qt::Key_Right);
    setLocate("4142");
    action("mnuHex")->trigger();
    action("mnuNext")->trigger();
    setLocate("zz");
    action("mnuAscii")->trigger();
    app->window().fileItem(1)->trigger();
    app->window().fileItem(3)->trigger();

    // Without this, the comparison could pass though nothing was printed.
    ASSERT_TRUE(QFile::exists(pdf));
    const Snapshot after = snapshot(path);
    EXPECT_EQ(after.size, before.size);
    // EXPECT_TRUE keeps a failure from printing both 300,000-byte strings.
    EXPECT_TRUE(after.bytes == before.bytes);
    EXPECT_EQ(after.mtime.tv_sec, before.mtime.tv_sec);
    EXPECT_EQ(after.mtime.tv_nsec, before.mtime.tv_nsec);
    EXPECT_EQ(after.ctime.tv_nsec, before.ctime.tv_nsec);
}

}  // namespace
}  // namespace zpeek::test
