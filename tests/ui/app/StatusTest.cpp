// The additions around the fixed window: the status bar, the data inspector, search progress, paging.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QListView>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <functional>

#include "UiFixture.h"
#include "WindowPlacement.h"

namespace zpeek::test {
namespace {

class Status : public AppTest {
protected:
    // Small enough that every column is in view whatever font the test platform gives.
    Status() {
        for (int line = 1; line <= 24; ++line) app->window().setFontSize(hexLine(line), 5);
    }
    QPoint columnPoint(int line, int col) { return test::columnPoint(row(line), col); }
    void moveTo(int line, QPoint p) {
        QMouseEvent move(QEvent::MouseMove, p, row(line)->mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(row(line), &move);
    }
    QString status() { return app->window().status(); }
    QString inspected(const char* name) {
        auto* table = app->window().panel<ValuesPanel>()->findChild<QTableWidget*>("InspectorValues");
        for (int i = 0; i < table->rowCount(); ++i)
            if (table->item(i, 0)->text() == name) return table->item(i, 1)->text();
        return "<no row>";
    }
};

// The offset under the pointer for each kind of row, the first and last column, and past the end.
TEST_F(Status, ThePointerNamesTheByteUnderItOrNothing) {
    std::string bytes(1050, 'a');
    bytes[550] = 'Z';
    bytes[1049] = '!';
    app->fileCommands().openPath(makeFile("f", bytes));
    ASSERT_TRUE(app->viewer().state().FileNo > 0);
    app->viewer().GoTo("301");  // the page holds bytes 300..1049 (0-based), then 50 blanks
    const struct {
        int line, col;
        const char* expected;
    } cases[] = {
        {1, 0, "Offset 0x12C (300): 0x61 97 'a'"},
        {2, 0, "Offset 0x12C (300): 0x61 97 'a'"},
        {3, 99, "Offset 0x18F (399): 0x61 97 'a'"},
        {7, 50, "Offset 0x226 (550): 0x5A 90 'Z'"},
        {22, 49, "Offset 0x419 (1,049): 0x21 33 '!'"},
        {22, 50, ""},  // past the end of the file
        {24, 99, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.col));
        moveTo(c.line, columnPoint(c.line, c.col));
        EXPECT_EQ(status().toStdString(), c.expected);
    }
    moveTo(1, QPoint(1, 1));  // left of the text
    EXPECT_EQ(status(), "");
    EXPECT_EQ(app->window().lengthStatus(), "Length 1,050 bytes");
}

// A page shown under a pointer that stays where it was names the byte it is over now.
TEST_F(Status, ThePointerNamesTheByteOfTheNewPage) {
    std::string bytes(3000, 'a');
    bytes[810] = 'N';
    app->fileCommands().openPath(makeFile("f", bytes));
    moveTo(1, columnPoint(1, 10));
    EXPECT_EQ(status().toStdString(), "Offset 0xA (10): 0x61 97 'a'");
    QTest::keySequence(&app->window(), QKeySequence("PgDown"));
    EXPECT_EQ(status().toStdString(), "Offset 0x32A (810): 0x4E 78 'N'");
}

TEST_F(Status, TheInspectorShowsTheClickedByteAndFollowsTheArrows) {
    std::string bytes(900, '\0');
    const unsigned char head[] = {0xff, 0xfe, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f};
    std::copy(std::begin(head), std::end(head), bytes.begin() + 100);
    bytes[898] = 'x';
    bytes[899] = 'y';
    app->fileCommands().openPath(makeFile("f", bytes));
    app->window().action("mnuInspector")->trigger();
    ASSERT_TRUE(app->window().panel<ValuesPanel>()->isVisible());
    const QPoint p = columnPoint(4, 0);
    QTest::mouseClick(row(5), Qt::LeftButton, Qt::NoModifier, p);  // a high-digit row of group 2
    EXPECT_EQ(inspected("Unsigned 16"), "65279");
    EXPECT_EQ(inspected("Signed 8"), "-1");
    EXPECT_EQ(inspected("Float 64"), "1.0000000000144948");
    QTest::keyClick(row(4), Qt::Key_Right);
    EXPECT_EQ(inspected("Unsigned 8"), "254");
    app->window().panel<ValuesPanel>()->findChild<QCheckBox*>("InspectorBigEndian")->setChecked(true);
    EXPECT_EQ(inspected("Unsigned 16"), "65024");
    // Near the end of the file the longer values are absent.
    app->viewer().LastPage();
    QTest::mouseClick(row(22), Qt::LeftButton, Qt::NoModifier, columnPoint(22, 98));
    EXPECT_EQ(inspected("Unsigned 16"), "30841");  // "xy", big-endian
    EXPECT_EQ(inspected("Unsigned 32"), "(past the end of the file)");
}

TEST_F(Status, TheInspectorsStateIsKept) {
    app->window().action("mnuInspector")->trigger();
    app->window().panel<ValuesPanel>()->setBigEndian(true);
    app.reset();
    app = std::make_unique<ZpeekApp>(std::make_unique<FakeDialog>());
    app->load();
    EXPECT_TRUE(app->window().action("mnuInspector")->isChecked());
    EXPECT_TRUE(app->window().panel<ValuesPanel>()->bigEndian());
    app->window().action("mnuInspector")->trigger();
    app->window().panel<ValuesPanel>()->setBigEndian(false);
    EXPECT_FALSE(app->window().action("mnuInspector")->isChecked());
    app.reset();
    app = std::make_unique<ZpeekApp>(std::make_unique<FakeDialog>());
    app->load();
    EXPECT_FALSE(app->window().panel<ValuesPanel>()->bigEndian());
}

// PgDn and PgUp move one page, Ctrl+Home and Ctrl+End to the first and last page, never past either end.
TEST_F(Status, PagingKeysMoveAPageAndStopAtTheEnds) {
    const struct {
        std::size_t size;
        const char* key;
        double from, to;
    } cases[] = {
        {10000, "PgDown", 1, 801},    {10000, "PgUp", 801, 1},       {10000, "PgUp", 1, 1},
        {10000, "Ctrl+End", 1, 9201}, {10000, "PgDown", 9000, 9201}, {10000, "Ctrl+Home", 5000, 1},
        {500, "PgDown", 1, 1},        {500, "Ctrl+End", 1, 1},       {10000, "PgDown", 9201, 9201},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.from));
        app->fileCommands().openPath(makeFile("f" + std::to_string(c.size), std::string(c.size, 'p')));
        app->viewer().GoTo(std::to_string(static_cast<long long>(c.from)));
        row(1)->setFocus();
        QTest::keySequence(&app->window(), QKeySequence(c.key));
        EXPECT_EQ(app->viewer().state().ReadPos, c.to);
        EXPECT_EQ(label(Element::ByteOffset), c.to + 799 >= static_cast<double>(c.size)
                                                  ? std::string("EOF")
                                                  : QLocale().toString(c.to + 799, 'f', 0).toStdString());
    }
}

// While a search runs the status bar shows its progress; after it, how it ended.
TEST_F(Status, SearchProgressAndHowItEnded) {
    app->viewer().setPacing(SearchPacing{true});
    std::string bytes(200000, '.');
    bytes.replace(150000, 6, "Needle");
    app->fileCommands().openPath(makeFile("f", bytes));
    QStringList seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] { seen << status(); });
    watcher.start(0);
    setLocate("Needle");
    action("mnuAscii")->trigger();
    EXPECT_TRUE(seen.filter("Searching: ").size() > 0);
    EXPECT_TRUE(seen.filter(" of 200,000 bytes, ").size() > 0);
    EXPECT_EQ(status(), "Found at offset 0x249F0 (150,000)");

    setLocate("absent");
    app->viewer().FirstPage();
    action("mnuAscii")->trigger();
    EXPECT_EQ(status(), "End of the file reached: not found");

    app->viewer().FirstPage();
    int pauses = 0;
    QObject::disconnect(&watcher, nullptr, nullptr, nullptr);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (++pauses == 3) QTest::keyClick(&app->window(), Qt::Key_Escape);
    });
    action("mnuAscii")->trigger();
    watcher.stop();
    EXPECT_EQ(app->viewer().state().SearchMode, 0);
    EXPECT_TRUE(status().startsWith("Stopped at offset ")) << status().toStdString();
    EXPECT_EQ(label(Element::LOFile), "0");
}

// Previous shows its progress, Esc ends it, and it ends with how it went; the inspector follows it.
TEST_F(Status, PreviousShowsProgressStopsOnEscAndSaysHowItEnded) {
    app->viewer().setPacing(SearchPacing{false, std::chrono::milliseconds(0), 4096, 1});
    std::string bytes(200000, '.');
    bytes.replace(1000, 6, "Needle");
    app->fileCommands().openPath(makeFile("f", bytes));
    app->window().action("mnuInspector")->trigger();
    setLocate("Needle");
    app->viewer().LastPage();
    action("mnuAscii")->trigger();  // from the last page: not there
    QStringList seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] { seen << status(); });
    watcher.start(0);
    row(1)->setFocus();
    QTest::keySequence(&app->window(), QKeySequence("Shift+F3"));
    EXPECT_FALSE(seen.filter("Searching: ").isEmpty());
    EXPECT_EQ(status(), "Found at offset 0x3E8 (1,000)");
    EXPECT_EQ(app->viewer().state().ReadPos, 1001);
    EXPECT_EQ(inspected("Unsigned 8"), "78");  // 'N'
    row(1)->setFocus();
    QTest::keySequence(&app->window(), QKeySequence("Shift+F3"));
    EXPECT_EQ(status(), "No match before offset 0x3E8 (1,000)");
    EXPECT_EQ(app->viewer().state().ReadPos, 1001);

    app->viewer().LastPage();
    int pauses = 0;
    QObject::disconnect(&watcher, nullptr, nullptr, nullptr);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (++pauses == 3) QTest::keyClick(&app->window(), Qt::Key_Escape);
    });
    row(1)->setFocus();
    QTest::keySequence(&app->window(), QKeySequence("Shift+F3"));
    watcher.stop();
    EXPECT_TRUE(status().startsWith("Stopped at offset ")) << status().toStdString();
    EXPECT_EQ(app->viewer().state().ReadPos, 199201);
}

// The arrow keys go on past the page's edges, a page at a time, and stop at the file's ends.
TEST_F(Status, TheArrowsGoOnPastThePagesEdges) {
    app->fileCommands().openPath(makeFile("f", std::string(3000, 'a')));
    QTest::mouseClick(row(22), Qt::LeftButton, Qt::NoModifier, columnPoint(22, 99));  // byte 799
    QTest::keyClick(row(22), Qt::Key_Right);
    EXPECT_EQ(app->viewer().state().ReadPos, 801);
    EXPECT_TRUE(row(1)->hasFocus());
    EXPECT_EQ(row(1)->selectionStart(), 0);  // byte 800
    QTest::keyClick(row(1), Qt::Key_Up);     // 100 back: the page before
    EXPECT_EQ(app->viewer().state().ReadPos, 1);
    EXPECT_TRUE(row(22)->hasFocus());
    EXPECT_EQ(row(22)->selectionStart(), 0);  // byte 700
    app->viewer().FirstPage();
    QTest::mouseClick(row(1), Qt::LeftButton, Qt::NoModifier, columnPoint(1, 0));
    QTest::keyClick(row(1), Qt::Key_Left);  // the first byte: nothing before it
    EXPECT_EQ(app->viewer().state().ReadPos, 1);
    EXPECT_EQ(row(1)->selectionStart(), 0);
    app->viewer().LastPage();
    QTest::mouseClick(row(22), Qt::LeftButton, Qt::NoModifier, columnPoint(22, 99));  // the last byte
    QTest::keyClick(row(22), Qt::Key_Right);
    EXPECT_EQ(app->viewer().state().ReadPos, 2201);
    EXPECT_EQ(row(22)->selectionStart(), 99);
}

// A search's match and a picked Find all match are what the inspector shows, and the search's group
// stays highlighted.
TEST_F(Status, TheInspectorFollowsASearchAndAPick) {
    std::string bytes(30000, '.');
    bytes.replace(5000, 2, "MZ");
    bytes.replace(20000, 2, "QZ");
    app->fileCommands().openPath(makeFile("f", bytes));
    app->window().action("mnuInspector")->trigger();
    QTest::mouseClick(row(1), Qt::LeftButton, Qt::NoModifier, columnPoint(1, 3));
    setLocate("MZ");
    action("mnuAscii")->trigger();
    EXPECT_EQ(inspected("Unsigned 8"), "77");  // 'M'
    const int group = app->viewer().state().FoundGroup;
    ASSERT_GT(group, 0);
    EXPECT_EQ(row(3 * group - 2)->selectedText().size(), 100);
    app->window().panel<FindAllPanel>()->onPick({20000, 0});
    EXPECT_EQ(inspected("Unsigned 8"), "81");  // 'Q'
}

// Ctrl+Home and Ctrl+End page from the search box as from anywhere; Home and End move in its text.
TEST_F(Status, CtrlHomeAndCtrlEndPageFromTheSearchBox) {
    app->fileCommands().openPath(makeFile("f", std::string(10000, 'a')));
    auto* locate = qobject_cast<QLineEdit*>(app->window().element(Element::Locate));
    setLocate("some text");
    locate->setFocus();
    QTest::keySequence(&app->window(), QKeySequence("Ctrl+End"));
    EXPECT_EQ(app->viewer().state().ReadPos, 9201);
    QTest::keySequence(&app->window(), QKeySequence("Ctrl+Home"));
    EXPECT_EQ(app->viewer().state().ReadPos, 1);
    QTest::keyClick(locate, Qt::Key_End);
    EXPECT_EQ(locate->cursorPosition(), 9);
    QTest::keyClick(locate, Qt::Key_Home);
    EXPECT_EQ(locate->cursorPosition(), 0);
}

// The panels share the place beside the rows as tabs, each with the whole height; the window keeps on the
// screen with them and gives the width back when they close; a long count wraps instead of widening it.
TEST_F(Status, PanelsKeepTheWindowOnTheScreenAndGiveTheWidthBack) {
    app->fileCommands().openPath(makeFile("f", std::string(3000, 'a')));
    // A screen with room beside the rows for the tabs (the test screen has none: there they go below).
    app->window().screenRoom = [] { return QRect(0, 0, 1600, 1200); };
    app->show();
    QApplication::processEvents();
    const QRect area = availableArea(&app->window());
    app->window().move(area.right() - app->window().frameGeometry().width(), area.top());
    const int alone = app->window().width();
    action("mnuInspector")->trigger();
    setLocate("aa");
    action("mnuFindAll")->trigger();
    QApplication::processEvents();
    QApplication::processEvents();
    // Moved as little as keeps it on the screen (the test screen is narrower than the window: its left
    // edge shows).
    EXPECT_EQ(app->window().frameGeometry().topLeft(), keptInside(app->window().frameGeometry(), area));
    EXPECT_GT(app->window().width(), alone);
    const auto tabs = app->window().tabifiedDockWidgets(app->window().panel<ValuesPanel>());
    EXPECT_TRUE(tabs.contains(app->window().panel<FindAllPanel>()));
    EXPECT_TRUE(action("mnuInspector")->isChecked());  // behind the list's tab, not closed
    const int withPanels = app->window().width();
    app->window().panel<FindAllPanel>()->showCount(QString("a very long count text ").repeated(20));
    QApplication::processEvents();
    EXPECT_EQ(app->window().width(), withPanels);
    app->window().panel<FindAllPanel>()->close();
    app->window().panel<ValuesPanel>()->close();
    EXPECT_FALSE(action("mnuInspector")->isChecked());
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(app->window().width(), alone);
}

// A drag in a row selects exactly the columns dragged over, either way and past the row's end, and Copy
// copies them; the inspector shows the byte the drag began at.
TEST_F(Status, ADragInARowSelectsTheColumnsDraggedOver) {
    std::string bytes(3000, '.');
    for (int i = 0; i < 3000; ++i) bytes[static_cast<std::size_t>(i)] = "0123456789"[i % 10];
    app->fileCommands().openPath(makeFile("f", bytes));
    app->window().action("mnuInspector")->trigger();
    const struct {
        int from, to;  // columns pressed and released over; -1 past the row's end
        int start, length;
    } cases[] = {{11, 21, 11, 11}, {21, 11, 11, 11}, {40, 40, 40, 1}, {95, -1, 95, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        QLineEdit* high = row(8);  // the high digits of group 3
        const QPoint to = c.to < 0 ? QPoint(high->width() - 2, high->height() / 2) : columnPoint(8, c.to);
        QTest::mousePress(high, Qt::LeftButton, Qt::NoModifier, columnPoint(8, c.from));
        QMouseEvent move(QEvent::MouseMove, to, high->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(high, &move);
        QTest::mouseRelease(high, Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_TRUE(high->hasFocus());
        EXPECT_EQ(high->selectionStart(), c.start);
        EXPECT_EQ(high->selectedText(), high->text().mid(c.start, c.length));
        app->window().editItem(0)->trigger();  // Edit > Copy
        EXPECT_EQ(QApplication::clipboard()->text(), high->text().mid(c.start, c.length));
        const QString first =
            QString::number(static_cast<unsigned char>(bytes[200 + static_cast<std::size_t>(c.from)]));
        EXPECT_EQ(inspected("Unsigned 8"), first);
    }
}

}  // namespace
}  // namespace zpeek::test

namespace zpeek::test {
namespace {

class Finding : public Status {};

// Find all lists every match; picking one shows the page that starts there with its group highlighted;
// another file clears the list.
TEST_F(Finding, FindAllListsTheMatchesAndShowsThePicked) {
    std::string bytes(30000, '.');
    for (const std::size_t at : {100u, 5000u, 29990u}) bytes.replace(at, 4, "MZ\x90\x00", 4);
    app->fileCommands().openPath(makeFile("img", bytes));
    setLocate("MZ");
    action("mnuFindAll")->trigger();
    FindAllPanel* panel = app->window().panel<FindAllPanel>();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>("FindAllCount")->text(), "3 matches");
    ASSERT_EQ(panel->listed(), 3);
    auto* list = panel->findChild<QListView*>("FindAllList");
    EXPECT_TRUE(list->model()->index(1, 0).data().toString().startsWith("0x1388 (5,000)"));
    panel->onPick({5000, 0});
    EXPECT_EQ(app->viewer().state().ReadPos, 5001);
    EXPECT_TRUE(row(1)->text().startsWith("MZ"));
    EXPECT_EQ(row(1)->selectedText().size(), 100);
    panel->findChild<QRadioButton*>("FindAllHex")->setChecked(true);
    setLocate("a90");  // from the second digit of 0x5A
    action("mnuFindAll")->trigger();
    EXPECT_EQ(panel->listed(), 3);
    EXPECT_TRUE(list->model()->index(0, 0).data().toString().contains("second digit"));
    EXPECT_EQ(panel->findChild<QLabel*>("FindAllCount")->text(),
              "3 matches (0 start at a byte's first digit)");
    setLocate("not hex");
    action("mnuFindAll")->trigger();
    EXPECT_TRUE(panel->findChild<QLabel*>("FindAllCount")->text().startsWith("Not a hex text"));
    app->fileCommands().openPath(makeFile("other", "other"));
    EXPECT_EQ(panel->listed(), 0);
}

TEST_F(Finding, ShiftF3GoesToThePreviousMatchAndF5ReadsAChangedFileAgain) {
    std::string bytes(20000, '.');
    bytes.replace(300, 6, "needle");
    bytes.replace(9000, 6, "needle");
    const std::string path = makeFile("f", bytes);
    app->fileCommands().openPath(path);
    setLocate("needle");
    app->viewer().LastPage();
    action("mnuAscii")->trigger();  // from the last page: nothing there
    row(1)->setFocus();
    QTest::keySequence(&app->window(), QKeySequence("Shift+F3"));
    EXPECT_EQ(app->viewer().state().ReadPos, 9001);
    QTest::keySequence(&app->window(), QKeySequence("Shift+F3"));
    EXPECT_EQ(app->viewer().state().ReadPos, 301);
    QTest::keySequence(&app->window(), QKeySequence("Shift+F3"));  // nothing before it
    EXPECT_EQ(app->viewer().state().ReadPos, 301);

    std::ofstream(path, std::ios::app) << std::string(1000, '+');
    EXPECT_EQ(app->viewer().changedLength(), 21000);
    QTest::keySequence(&app->window(), QKeySequence("F5"));
    EXPECT_FALSE(app->viewer().changedLength());
    EXPECT_EQ(label(Element::LOFile), "21,000");
}

// What became of the shown file is said in the status line, F5 shows what is there now, and the notice
// goes with F5 or another file; a path F5 finds empty keeps the file shown, says so, and F5 reads the path
// once a file is back.
TEST_F(Finding, TheStatusLineTellsWhatBecameOfTheFileAndF5ShowsWhatIsThere) {
    const QString gone =
        "Nothing is at this file's path now: it is shown as it was read. F5 reads the path again once a file "
        "is there.";
    const struct {
        const char* name;
        std::function<void(const std::string& path)> change;
        QString notice;
        std::string firstRow;  // after F5
        std::string lengthAfter;
        QString statusAfter;  // after F5
    } cases[] = {
        {"appended to", [](const std::string& p) { std::ofstream(p, std::ios::app) << "XX"; },
         "The file has changed: it is now 3,002 bytes long. F5 reads the page again.", "o", "3,002", ""},
        {"cut below the page", [](const std::string& p) { ASSERT_EQ(::truncate(p.c_str(), 100), 0); },
         "The file has changed: it is now 100 bytes long. F5 reads the page again.", std::string(100, 'o'),
         "100", ""},
        {"replaced by a rename",
         [this](const std::string& p) {
             const std::string next = makeFile("next", std::string(2500, 'R'));
             ASSERT_EQ(std::rename(next.c_str(), p.c_str()), 0);
         },
         "Another file has taken this file's name. F5 opens it.", "RRRR", "2,500", ""},
        {"rewritten in place, as long as before",
         [](const std::string& p) {
             std::ofstream(p, std::ios::binary | std::ios::in | std::ios::out) << "WW";
             const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), later, 0), 0);
         },
         "The file has been rewritten: it is still 3,000 bytes long. F5 reads the page again.", "o", "3,000",
         ""},
        {"deleted", [](const std::string& p) { ASSERT_EQ(std::remove(p.c_str()), 0); },
         "The file has been deleted or moved away. F5 reads it again.", "oooo", "3,000", gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = makeFile("shown", std::string(3000, 'o'));
        app->fileCommands().openPath(path);
        QTest::keySequence(&app->window(), QKeySequence("Ctrl+End"));
        app->changes().check();
        EXPECT_EQ(status(), "");  // nothing has changed yet
        c.change(path);
        app->changes().check();
        EXPECT_EQ(status(), c.notice);
        const std::size_t modalsBefore = modals.seen.size();
        QTest::keySequence(&app->window(), QKeySequence("F5"));
        EXPECT_EQ(row(1)->text().left(static_cast<int>(c.firstRow.size())).toStdString(), c.firstRow);
        EXPECT_EQ(label(Element::LOFile), c.lengthAfter);
        EXPECT_EQ(modals.seen.size(), modalsBefore);
        EXPECT_EQ(status(), c.statusAfter);
        app->changes().check();
        EXPECT_EQ(status(), c.statusAfter);
    }
}

// A file moved away and back: F5 meanwhile keeps it shown, and once it is back F5 reads it there.
TEST_F(Finding, AFileMovedAwayAndBackIsReadAgainByF5) {
    const std::string path = makeFile("moved", std::string(3000, 'o'));
    const std::string away = path + ".x";
    app->fileCommands().openPath(path);
    ASSERT_EQ(std::rename(path.c_str(), away.c_str()), 0);
    QTest::keySequence(&app->window(), QKeySequence("F5"));
    EXPECT_EQ(label(Element::LOFile), "3,000");
    EXPECT_TRUE(status().startsWith("Nothing is at this file's path now"));
    ASSERT_EQ(std::rename(away.c_str(), path.c_str()), 0);
    std::ofstream(path, std::ios::app) << "back";
    QTest::keySequence(&app->window(), QKeySequence("F5"));
    EXPECT_EQ(label(Element::LOFile), "3,004");
    EXPECT_EQ(status(), "");
    app->changes().check();
    EXPECT_EQ(status(), "");
}

// F3 and Shift+F3 repeat a search that ran; before one has, the status bar says what to press.
TEST_F(Finding, RepeatingBeforeAnySearchSaysWhatToPress) {
    app->fileCommands().openPath(makeFile("f", std::string(3000, 'o') + "needle" + std::string(3000, 'o')));
    const QString hint =
        "Nothing to repeat yet: search with Locate > Ascii, Locate > Hex or Locate > Find first; then F3 "
        "finds the next match and Shift+F3 the one before";
    for (const char* keys : {"F3", "Shift+F3"}) {
        app->window().setStatus({});
        QTest::keySequence(&app->window(), QKeySequence(keys));
        EXPECT_EQ(status(), hint) << keys;
        EXPECT_EQ(app->viewer().state().ReadPos, 1);
    }
    setLocate("needle");
    action("mnuAscii")->trigger();
    QTest::keySequence(&app->window(), QKeySequence("F3"));
    EXPECT_NE(status(), hint);
}

// A notice, and how a search ended, belong to their file: another file opened clears them.
TEST_F(Finding, AnotherFileLeavesNothingOfTheLastOnesStatusLine) {
    const std::string path = makeFile("first", std::string(3000, 'o'));
    app->fileCommands().openPath(path);
    std::ofstream(path, std::ios::app) << "XX";
    app->changes().check();
    ASSERT_FALSE(status().isEmpty());
    app->fileCommands().openPath(makeFile("second", "second file"));
    EXPECT_EQ(status(), "");
    setLocate("absent");
    action("mnuAscii")->trigger();
    EXPECT_EQ(status(), "End of the file reached: not found");
    app->fileCommands().openPath(makeFile("third", "third file"));
    EXPECT_EQ(status(), "");
}

}  // namespace
}  // namespace zpeek::test
