// The selected range and what is done with it: the gestures that make it, its marks and status line,
// Copy As, Save Selection and the checksums.
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "ChecksumsPanel.h"
#include "RangeSave.h"
#include "UiFixture.h"

namespace zpeek::test {
namespace {

using Span = std::pair<std::int64_t, std::int64_t>;

class Range : public AppTest {
protected:
    Range() {
        // Small enough that every column is in view whatever font the test platform gives.
        for (int line = 1; line <= 24; ++line) app->window().setFontSize(hexLine(line), 5);
    }
    void open(const std::string& bytes) { app->fileCommands().openPath(makeFile("f", bytes)); }
    void click(int line, int col, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(row(line), Qt::LeftButton, mods, columnPoint(row(line), col));
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::ShiftModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, static_cast<Qt::Key>(k), mods);
    }
    Span selected() {
        const auto r = app->selection().range();
        return r ? std::pair{r->start, r->length} : Span{-1, 0};
    }
    std::int64_t pageStart() { return app->viewer().offsetOf(0).value_or(-1); }
    // The mark on each group's rows, which must agree within the group.
    std::vector<std::pair<int, int>> marks() {
        std::vector<std::pair<int, int>> out;
        for (int g = 0; g < 8; ++g) {
            const auto m = app->window().rangeMark(3 * g + 1);
            EXPECT_EQ(app->window().rangeMark(3 * g + 2), m);
            EXPECT_EQ(app->window().rangeMark(3 * g + 3), m);
            out.push_back(m.second ? m : std::pair{0, 0});
        }
        return out;
    }
    QString status() { return app->window().status(); }
    bool waitForTasks() {
        return QTest::qWaitFor(
            [this] { return !app->checksums().task().running() && !app->saveSelection().task().running(); },
            60000);
    }
};

std::string counting(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 26);
    return s;
}

using Marks = std::vector<std::pair<int, int>>;

// Shift+click, Shift+arrows, Shift+PgDn and Shift+Ctrl+End grow the range from the clicked byte, across
// pages; each page marks its part in all three rows of a group; Esc and a plain click clear it.
TEST_F(Range, KeysAndClicksGrowItAcrossPages) {
    open(counting(5000));
    click(1, 10);
    EXPECT_EQ(selected().first, -1);  // a click selects a byte, not a range
    click(4, 20, Qt::ShiftModifier);
    EXPECT_EQ(selected(), Span(10, 111));
    EXPECT_EQ(status(), QString::fromUtf8("Selected 0xA \u2013 0x78 (111 bytes)"));
    EXPECT_EQ(marks(), (Marks{{10, 90}, {0, 21}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    EXPECT_EQ(selected(), Span(10, 212));
    key(Qt::Key_PageDown);
    EXPECT_EQ(selected(), Span(10, 1012));
    EXPECT_EQ(pageStart(), 800);
    EXPECT_EQ(marks(), (Marks{{0, 100}, {0, 100}, {0, 22}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
    key(Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(selected(), Span(10, 4990));
    EXPECT_EQ(pageStart(), 4200);
    EXPECT_EQ(marks(), (Marks(8, {0, 100})));
    // Back before the anchor, the range turns round it.
    key(Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(selected(), Span(0, 11));
    EXPECT_EQ(pageStart(), 0);
    key(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(selected().first, -1);
    EXPECT_FALSE(status().startsWith("Selected"));
    EXPECT_EQ(marks(), Marks(8));
    click(2, 5);
    click(2, 7, Qt::ShiftModifier);
    EXPECT_EQ(selected(), Span(5, 3));
    click(3, 50);
    EXPECT_EQ(selected().first, -1);
}

// A drag from one group into another selects the bytes dragged over, whichever way it goes; a drag
// within a row keeps selecting that row's own text too.
TEST_F(Range, ADragAcrossGroupsSelectsTheBytesDraggedOver) {
    open(counting(3000));
    const struct {
        int fromLine, fromCol, toLine, toCol;
        std::int64_t start, length;
    } cases[] = {
        {2, 50, 8, 10, 50, 161}, {8, 10, 2, 50, 50, 161}, {13, 90, 24, 0, 490, 211}, {5, 3, 5, 6, 103, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromLine * 1000 + c.fromCol);
        QLineEdit* from = row(c.fromLine);
        QTest::mousePress(from, Qt::LeftButton, Qt::NoModifier, columnPoint(from, c.fromCol));
        const QPoint to =
            from->mapFromGlobal(row(c.toLine)->mapToGlobal(columnPoint(row(c.toLine), c.toCol)));
        QMouseEvent move(QEvent::MouseMove, to, from->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(from, &move);
        QTest::mouseRelease(from, Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_EQ(selected(), std::pair(c.start, c.length));
    }
    EXPECT_EQ(row(5)->selectedText(), row(5)->text().mid(3, 4));
}

// A search selects the match it lands on (its own line still says where); a picked Find all match is
// selected whole, a hex one from a byte's second digit too.
TEST_F(Range, SearchesAndPicksSelectTheMatch) {
    std::string bytes = counting(6000);
    bytes.replace(1200, 4, "TEXT");
    bytes.replace(4000, 3, "\x12\x34\x56");
    open(bytes);
    setLocate("TEXT");
    action("mnuAscii")->trigger();
    EXPECT_EQ(selected(), Span(1200, 4));
    EXPECT_TRUE(status().startsWith("Found at offset 0x4B0")) << status().toStdString();
    setLocate("2345");
    app->window().panel<FindAllPanel>()->findChild<QRadioButton*>("FindAllHex")->setChecked(true);
    action("mnuFindAll")->trigger();
    ASSERT_EQ(app->window().panel<FindAllPanel>()->listed(), 1);
    app->window().panel<FindAllPanel>()->onPick({4000, 1});
    EXPECT_EQ(selected(), Span(4000, 3));
    EXPECT_EQ(status(), QString::fromUtf8("Selected 0xFA0 \u2013 0xFA2 (3 bytes)"));
    EXPECT_EQ(pageStart(), 4000);
}

// Select Range takes a start and an end or a length and shows the range's first page; texts that name
// no range get a message and change nothing.
TEST_F(Range, SelectRangeTakesAnEndOrALength) {
    open(counting(10000));
    std::vector<RangeText> asked = {{"0x1000", "16", true}, {"100", "0x77", false}, {"5", "4", false}};
    app->selection().askRange = [&]() -> std::optional<RangeText> {
        const RangeText t = asked.front();
        asked.erase(asked.begin());
        return t;
    };
    action("mnuSelectRange")->trigger();
    EXPECT_EQ(selected(), Span(4096, 16));
    EXPECT_EQ(pageStart(), 4096);
    EXPECT_EQ(marks()[0], std::pair(0, 16));
    action("mnuSelectRange")->trigger();
    EXPECT_EQ(selected(), Span(100, 20));
    EXPECT_EQ(pageStart(), 100);
    action("mnuSelectRange")->trigger();
    EXPECT_EQ(selected(), Span(100, 20));
    ASSERT_FALSE(modals.seen.empty());
    EXPECT_EQ(modals.seen.back().title, "Select Range");
    EXPECT_EQ(modals.seen.back().text, "The end lies before the start.");
}

// Every format of Copy As, of the range or else of the selected byte; over 16 MiB is refused with a
// message that names Save Selection, and the clipboard keeps what it had.
TEST_F(Range, CopyAsPutsTheSelectionOnTheClipboard) {
    std::string bytes = counting(1000);
    bytes.replace(0, 4, std::string("MZ\x90\x00", 4));
    open(bytes);
    click(1, 0);
    click(1, 3, Qt::ShiftModifier);
    const QString want[] = {
        "4D 5A 90 00",     "4D5A9000", "unsigned char bytes[4] = {\n    0x4d, 0x5a, 0x90, 0x00\n};",
        "b'MZ\\x90\\x00'", "TVqQAA==", QString::fromUtf8("MZ\u00c9 ")};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        app->window().copyAsItem(i)->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), want[i]);
    }
    click(1, 1);  // one byte, no range
    app->window().copyAsItem(0)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "5A");

    const std::string big = makeFile("big", "");
    std::filesystem::resize_file(big, (17 << 20) + 10);
    app->fileCommands().openPath(big);
    app->selection().selectSpan(0, (16 << 20) + 1);
    app->window().copyAsItem(0)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "5A");
    ASSERT_FALSE(modals.seen.empty());
    EXPECT_EQ(modals.seen.back().title, "Copy As");
    EXPECT_TRUE(modals.seen.back().text.contains("Save Selection As"))
        << modals.seen.back().text.toStdString();
}

// Save Selection writes the range to a new file; it refuses the file on view (through a link) and leaves
// it as it was; Esc stops a save and leaves no file behind.
TEST_F(Range, SaveSelectionWritesTheRangeOrSaysWhyNot) {
    const std::string bytes = counting(5000);
    const std::string viewed = makeFile("f", bytes);
    app->fileCommands().openPath(viewed);
    app->selection().selectSpan(1000, 2500);
    const std::string out = QFile::encodeName(dir.path()).toStdString() + "/out.bin";
    std::string path = out;
    app->saveSelection().askPath = [&] { return std::optional(path); };
    action("mnuSaveSelection")->trigger();
    ASSERT_TRUE(waitForTasks());
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes.substr(1000, 2500));
    EXPECT_TRUE(status().startsWith("Saved 2") && status().endsWith(QFile::decodeName(out.c_str())))
        << status().toStdString();

    // Stopped before its first slice: nothing is written at the new path, no temporary file is left.
    path = out + ".2";
    action("mnuSaveSelection")->trigger();
    ASSERT_TRUE(app->saveSelection().task().running());
    action("actStopSearch")->trigger();
    EXPECT_FALSE(app->saveSelection().task().running());
    EXPECT_FALSE(std::filesystem::exists(path));
    for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString()))
        EXPECT_EQ(e.path().filename().string().find(".zpeek-"), std::string::npos) << e.path();

    path = out + ".link";
    std::filesystem::create_symlink(viewed, path);
    action("mnuSaveSelection")->trigger();
    EXPECT_FALSE(app->saveSelection().task().running());
    ASSERT_FALSE(modals.seen.empty());
    EXPECT_EQ(modals.seen.back().title, "Save Selection As");
    EXPECT_EQ(modals.seen.back().text, kSaveOverViewed);
    std::ifstream again(viewed, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), bytes);
}

QString digest(const QByteArray& bytes, QCryptographicHash::Algorithm a) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, a).toHex());
}

// The five sums of the whole file with no range, and of the range with one, each copied by its button;
// Esc, or another file opened meanwhile, stops them.
TEST_F(Range, ChecksumsOfTheRangeOrTheWholeFile) {
    open("123456789");
    ChecksumsPanel* panel = app->window().panel<ChecksumsPanel>();
    for (int i = 0; i < ChecksumsPanel::kSums; ++i)
        panel->findChild<QCheckBox*>(QString("UseSum%1").arg(i))->setChecked(true);
    action("mnuChecksums")->trigger();
    ASSERT_TRUE(waitForTasks());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->heading(), "Whole file (9 bytes)");
    const QString check[] = {"cbf43926", "25f9e794323b453885f5181f1b624d0b",
                             "f7c3bc1d808e04732adf679965ccc34ca7ae3441",
                             "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(panel->value(i), check[i]);

    app->selection().selectSpan(2, 5);
    action("mnuChecksums")->trigger();
    ASSERT_TRUE(waitForTasks());
    EXPECT_EQ(panel->heading(), QString::fromUtf8("Selected 0x2 \u2013 0x6 (5 bytes)"));
    const QByteArray part("34567");
    EXPECT_EQ(panel->value(1), digest(part, QCryptographicHash::Md5));
    EXPECT_EQ(panel->value(2), digest(part, QCryptographicHash::Sha1));
    EXPECT_EQ(panel->value(3), digest(part, QCryptographicHash::Sha256));
    EXPECT_EQ(panel->value(4), digest(part, QCryptographicHash::Sha512));
    panel->findChild<QPushButton*>("CopySum4")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), panel->value(4));

    // A gigabyte of holes takes many slices, so both stops come long before the end.
    const std::string big = makeFile("big", "");
    std::filesystem::resize_file(big, std::int64_t{1} << 30);
    app->fileCommands().openPath(big);
    action("mnuChecksums")->trigger();
    ASSERT_TRUE(app->checksums().task().running());
    action("actStopSearch")->trigger();
    EXPECT_FALSE(app->checksums().task().running());
    EXPECT_TRUE(panel->heading().contains("Stopped")) << panel->heading().toStdString();
    EXPECT_TRUE(panel->value(0).isEmpty());
    action("mnuChecksums")->trigger();
    QApplication::processEvents();
    app->fileCommands().openPath(makeFile("other", "abc"));
    QApplication::processEvents();
    EXPECT_FALSE(app->checksums().task().running());
    EXPECT_EQ(panel->heading(), "");  // nothing of the last file's work is left
}

}  // namespace
}  // namespace zpeek::test
