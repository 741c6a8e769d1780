#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <chrono>

#include "StartPath.h"
#include "UiFixture.h"
#include "ZScrollBar.h"

namespace zpeek::test {
namespace {

using Behaviour = AppTest;

std::string markedFile(std::size_t size, std::size_t at1, const std::string& mark) {
    std::string s(size, '.');
    s.replace(at1 - 1, mark.size(), mark);
    return s;
}

TEST_F(Behaviour, AClickOnBlobsRunsItsProcedureAndCodeChangesToAnUnfocusedBarDoNot) {
    app->fileCommands().openPath(makeFile("f", std::string(100000, 'x')));
    ZScrollBar* blobs = app->window().bar(Bar::Blobs);
    // A change made by code while the bar has no focus runs nothing.
    app->window().setBarValue(Bar::Blobs, 30);
    EXPECT_EQ(app->viewer().state().ReadPos, 1);

    QTest::mouseClick(blobs, Qt::LeftButton, {}, QPoint(blobs->width() / 2, blobs->height() - 40));
    EXPECT_TRUE(blobs->hasFocus());
    EXPECT_EQ(app->viewer().state().BlobsFocus, 1);
    EXPECT_EQ(blobs->value(), 34);  // one large step of 4
    EXPECT_EQ(app->viewer().state().ReadPos, 3401);
    EXPECT_EQ(label(Element::ByteOffset), "4,200");

    row(5)->setFocus();
    EXPECT_EQ(app->viewer().state().BlobsFocus, 0);
    QTest::keyClick(app->window().bar(Bar::Bytes), Qt::Key_Right);  // not focused: the key goes nowhere
    EXPECT_EQ(app->viewer().state().ReadPos, 3401);
}

TEST_F(Behaviour, KeysOnAFocusedBytesBarMoveByteByByte) {
    app->fileCommands().openPath(makeFile("f", markedFile(5000, 3, "Q")));
    ZScrollBar* bytes = app->window().bar(Bar::Bytes);
    bytes->setFocus();
    QTest::keyClick(bytes, Qt::Key_Right);
    QTest::keyClick(bytes, Qt::Key_Right);
    QTest::keyClick(bytes, Qt::Key_Right);
    EXPECT_EQ(app->viewer().state().ReadPos, 3);  // from 1 with LastBytes 1: 0 -> 3
    EXPECT_EQ(row(1)->text().left(1), "Q");
}

// A wheel notch over the rows moves three groups (300 bytes), through the same path as Go To.
TEST_F(Behaviour, TheWheelOverTheRowsMovesThreeGroupsANotch) {
    app->fileCommands().openPath(makeFile("f", std::string(100000, 'x')));
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(10, 5), row(4)->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(row(4), &e);
    };
    wheel(-240);
    EXPECT_EQ(app->viewer().state().ReadPos, 601);
    EXPECT_EQ(label(Element::ByteOffset), "1,400");
    wheel(120);
    EXPECT_EQ(app->viewer().state().ReadPos, 301);
    wheel(360);  // never before the first page
    EXPECT_EQ(app->viewer().state().ReadPos, 1);
}

TEST_F(Behaviour, AsciiThroughTheMenuHighlightsTheRowAndWritesLOFile) {
    app->fileCommands().openPath(makeFile("f", markedFile(50000, 30150, "Needle")));
    setLocate("Needle");
    action("mnuAscii")->trigger();
    // The walk stops on the page starting at 29359: the match is at 792, in group 8.
    EXPECT_EQ(label(Element::LOFile), "792");
    EXPECT_TRUE(row(22)->hasFocus());
    EXPECT_EQ(row(22)->selectedText().size(), 100);
    EXPECT_TRUE(row(22)->selectedText().contains("Needle"));
    EXPECT_EQ(app->viewer().state().FoundGroup, 8);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    setLocate("4e65");
    action("mnuHex")->trigger();
    EXPECT_EQ(label(Element::LOFile), "792");
    action("mnuNext")->trigger();  // nothing more: runs to the end
    EXPECT_EQ(label(Element::ByteOffset), "EOF");
}

TEST_F(Behaviour, StopFromTheMenuDuringASearch) {
    app->viewer().setPacing(SearchPacing{true});
    app->fileCommands().openPath(makeFile("f", std::string(200000, '.')));
    setLocate("absent");
    int pauses = 0;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        if (++pauses == 3) action("mnuStop")->trigger();
    });
    stopper.start(0);
    action("mnuAscii")->trigger();
    EXPECT_EQ(app->viewer().state().SearchMode, 0);
    EXPECT_EQ(label(Element::LOFile), "0");
    EXPECT_NE(label(Element::ByteOffset), "EOF");
}

// A file opened in a search's pause, here inside a Hex search nested in an Ascii one, ends both at once:
// the new file's first page, length and pointer stay as opening it made them.
TEST_F(Behaviour, AFileOpenedDuringNestedSearchesEndsThemWithoutTouchingIt) {
    app->viewer().setPacing(SearchPacing{true});
    app->fileCommands().openPath(makeFile("big", std::string(300000, '.')));
    const std::string small = makeFile("small", std::string(3000, 's'));
    dialog->files.push_back(small);
    setLocate("absent");
    // A timer does not fire inside its own handler, so the open comes from a second one.
    int outerPauses = 0, innerPauses = 0;
    QTimer outer, inner;
    QObject::connect(&inner, &QTimer::timeout, [&] {
        if (++innerPauses == 3) app->window().fileItem(0)->trigger();
    });
    QObject::connect(&outer, &QTimer::timeout, [&] {
        if (++outerPauses != 3) return;
        inner.start(0);
        action("mnuHex")->trigger();
    });
    outer.start(0);
    action("mnuAscii")->trigger();
    outer.stop();
    inner.stop();
    EXPECT_GE(innerPauses, 3);
    EXPECT_EQ(app->window().windowTitle().toStdString(), "Zpeek V2007 - " + small);
    EXPECT_EQ(label(Element::LOFile), "3,000");
    EXPECT_EQ(label(Element::ByteOffset), "800");
    EXPECT_EQ(row(1)->text(), QString(100, 's'));
    EXPECT_FALSE(row(1)->hasSelectedText());
    EXPECT_EQ(app->window().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(app->viewer().state().SearchMode, 0);
}

// Go To during a search stops it, as Stop does, and then shows the page asked for.
TEST_F(Behaviour, GoToDuringASearchStopsItAndGoesThere) {
    app->viewer().setPacing(SearchPacing{true});
    app->fileCommands().openPath(makeFile("big", std::string(300000, '.')));
    setLocate("absent");
    app->askOffset = [] { return std::optional<std::string>("0x10000"); };
    int pauses = 0;
    QTimer actor;
    QObject::connect(&actor, &QTimer::timeout, [&] {
        if (++pauses == 3) app->window().action("mnuGoTo")->trigger();
    });
    actor.start(0);
    action("mnuAscii")->trigger();
    actor.stop();
    EXPECT_EQ(app->viewer().state().SearchMode, 0);
    EXPECT_EQ(app->viewer().state().ReadPos, 65536.0);
    EXPECT_EQ(label(Element::ByteOffset), "66,335");
    EXPECT_EQ(label(Element::LOFile), "0");  // the stopped search's own result
}

TEST_F(Behaviour, AboutShowsItsTextAndEnterOrEscCloseIt) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        modals.onModal = [&](QWidget* w) {
            EXPECT_EQ(w->objectName(), "frmAbout");
            EXPECT_EQ(w->findChild<QWidget*>("client")->size(), QSize(386, 320));
            QTest::keyClick(w, key);
            return false;
        };
        action("mnuAbout")->trigger();
        ASSERT_FALSE(modals.seen.empty());
        const QString text = modals.seen.back().text;
        EXPECT_TRUE(text.contains("Zpeek"));
        EXPECT_TRUE(text.contains(
            "  Display is comprised of 8 groups for a total of 800 bytes.  Each group is 100 bytes long"));
        EXPECT_TRUE(text.contains("Values to search for are entered in the box at screen bottom.\n\n"));
        EXPECT_EQ(text.count('\n'), 5);
        EXPECT_FALSE(text.endsWith('\n'));
        EXPECT_EQ(modals.seen.back().title, "About");
        EXPECT_EQ(app->about(), nullptr);
        EXPECT_EQ(quits, 0);
    }
}

TEST_F(Behaviour, CloseModesZeroAndThreeEndTheProgramOthersGoAhead) {
    for (int mode : {1, 2, 4, 5}) EXPECT_TRUE(app->EndOnClose(mode));
    EXPECT_EQ(quits, 0);
    modals.onModal = [&](QWidget*) {
        app->EndOnClose(3);  // the task manager, while the About window is up
        return false;
    };
    action("mnuAbout")->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(app->window().isVisible());
    EXPECT_EQ(app->about(), nullptr);
}

TEST_F(Behaviour, ClosingTheMainWindowByTheUserEndsTheProgram) {
    EXPECT_TRUE(app->EndOnClose(0));
    EXPECT_EQ(quits, 1);
}

TEST_F(Behaviour, ExitEndsAtOnceAndStopsARunningSearch) {
    app->viewer().setPacing(SearchPacing{true});
    app->fileCommands().openPath(makeFile("f", std::string(500000, '.')));
    setLocate("absent");
    QTimer::singleShot(0, [&] { app->window().fileItem(7)->trigger(); });
    action("mnuAscii")->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_NE(label(Element::ByteOffset), "EOF");  // the search ended with the program
}

// Closing after a search of a large sparse file ends the program at once: nothing of the search
// (threads, maps, buffers) is left to wait for. The bound only tells an end from a linger of seconds.
TEST_F(Behaviour, ClosingAfterASearchOfALargeFileEndsAtOnce) {
    const std::string path = makeFile("sparse.img", "");
    ASSERT_EQ(::truncate(path.c_str(), 16LL << 30), 0);
    app->fileCommands().openPath(path);
    setLocate("NOTHERE");
    action("mnuAscii")->trigger();
    EXPECT_EQ(label(Element::ByteOffset), "EOF");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(app->EndOnClose(0));
    app.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    app = std::make_unique<ZpeekApp>(std::make_unique<FakeDialog>());  // for the fixture's end
}

TEST_F(Behaviour, ADroppedFileOpens) {
    const std::string path = makeFile("dropped.bin", "dropped bytes");
    app->window().onDropFile(path);
    EXPECT_EQ(app->window().windowTitle().toStdString(), "Zpeek V2007 - " + path);
    EXPECT_EQ(app->viewer().state().CurrentFile, path);
}

TEST(StartPath, RelativePathsResolveAgainstTheStartFolder) {
    EXPECT_EQ(startPath("a.bin", "/home/u"), "/home/u/a.bin");
    EXPECT_EQ(startPath("../b", "/home/u/"), "/home/u/../b");
    EXPECT_EQ(startPath("/abs/c", "/home/u"), "/abs/c");
    EXPECT_EQ(startPath("caf\xe9", "/x"), "/x/caf\xe9");
}

TEST_F(Behaviour, StartUpMakesTheProgramFolderCurrentAndFindsTheHelpFile) {
    EXPECT_EQ(QDir::currentPath(), QCoreApplication::applicationDirPath());
    if (QFile::exists(QCoreApplication::applicationDirPath() + "/ZPEEK.CHM"))
        EXPECT_EQ(app->helpFile(), QCoreApplication::applicationDirPath().toStdString() + "/ZPEEK.CHM");
    else
        EXPECT_EQ(app->helpFile(), "ZPEEK.HLP");
}

TEST_F(Behaviour, HelpShowsTheDefaultTopicAndFollowsLinks) {
    QDir::setCurrent(ZPEEK_BIN_DIR);
    action("mnuXhelp")->trigger();
    HelpWindow* help = app->help().window();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->documentTitle(), "Zpeek Help");
    EXPECT_TRUE(help->toPlainText().contains("hexadecimal file viewer"));
    help->setSource(QUrl("searching.html"));
    EXPECT_EQ(help->documentTitle(), "Searching");
    EXPECT_TRUE(help->toPlainText().contains("Pages overlap by 101 bytes"));
    help->backward();
    EXPECT_EQ(help->documentTitle(), "Zpeek Help");
}

TEST_F(Behaviour, EscapeClosesTheHelpWindow) {
    QDir::setCurrent(ZPEEK_BIN_DIR);
    action("mnuXhelp")->trigger();
    QPointer<HelpWindow> help = app->help().window();
    ASSERT_NE(help, nullptr);
    QTest::keyClick(help, Qt::Key_Escape);
    QTest::qWait(10);
    EXPECT_TRUE(help.isNull() || !help->isVisible());
}

// F1 with no help file, or something that is no help file, shows a message naming the file; a FIFO
// does not block the window, and a file the help library faults on does not take the program down.
TEST_F(Behaviour, HelpWithoutAReadableFileSaysSo) {
    QFile good(QString(ZPEEK_BIN_DIR) + "/ZPEEK.chm");
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray damaged = good.readAll();
    damaged.replace(damaged.indexOf("LZXC") + 4, 4, QByteArray(4, '\xff'));
    const QString chm = dir.path() + "/ZPEEK.chm";
    const struct {
        const char* name;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"missing", [] {}, "is missing."},
        {"empty", [&] { makeFile("ZPEEK.chm", ""); }, "cannot be read as a help file."},
        {"random bytes", [&] { makeFile("ZPEEK.chm", std::string(5000, '\x9c')); },
         "cannot be read as a help file."},
        {"a directory", [&] { QDir(dir.path()).mkdir("ZPEEK.chm"); }, "cannot be read as a help file."},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(chm).constData(), 0600), 0); },
         "cannot be read as a help file."},
        {"damaged", [&] { makeFile("ZPEEK.chm", damaged.toStdString()); }, "cannot be read as a help file."},
    };
    QDir::setCurrent(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(chm);
        QDir(dir.path()).rmdir("ZPEEK.chm");
        c.make();
        modals.seen.clear();
        action("mnuXhelp")->trigger();
        EXPECT_EQ(app->help().window(), nullptr);
        ASSERT_EQ(modals.seen.size(), 1u);
        EXPECT_EQ(modals.seen[0].title, "ZPEEK");
        EXPECT_EQ(modals.seen[0].text, "The help file " + chm + " " + c.says);
    }
}

}  // namespace
}  // namespace zpeek::test
