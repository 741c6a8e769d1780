// Locate > Find in the window: the dialog and what it refuses, the landing and its selection, the tint of
// the page's other matches, F3 and Shift+F3 after a Find and after an Ascii search, Find all's list of a
// Find's matches, and the patterns offered again.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "FindAllPanel.h"
#include "UiFixture.h"

namespace zpeek::test {
namespace {

using Span = std::pair<std::int64_t, std::int64_t>;

// What the dialog is given, and what it showed when asked.
struct Entry {
    int kind = 0;  // as the Kind box lists them
    QString pattern;
    const char* button = "FindNext";
    int encoding = 0, type = 0;
    bool matchCase = true, bigEndian = false, aligned = false;
};

class Find : public AppTest {
protected:
    Find() {
        // Each Find dialog gets the next entries; one refused stays open for the one after it.
        modals.onModal = [this](QWidget* modal) {
            if (modal->objectName() != "FindDialog" || entries.empty()) return true;
            offered.clear();
            auto* pattern = modal->findChild<QComboBox*>("FindPattern");
            while (!entries.empty() && modal->isVisible()) {
                const Entry e = entries.front();
                entries.erase(entries.begin());
                modal->findChild<QComboBox*>("FindKind")->setCurrentIndex(e.kind);
                offered.clear();
                for (int i = 0; i < pattern->count(); ++i) offered.push_back(pattern->itemText(i));
                pattern->setEditText(e.pattern);
                modal->findChild<QComboBox*>("FindEncoding")->setCurrentIndex(e.encoding);
                modal->findChild<QCheckBox*>("FindMatchCase")->setChecked(e.matchCase);
                modal->findChild<QComboBox*>("FindType")->setCurrentIndex(e.type);
                modal->findChild<QCheckBox*>("FindBigEndian")->setChecked(e.bigEndian);
                modal->findChild<QCheckBox*>("FindAligned")->setChecked(e.aligned);
                modal->findChild<QPushButton*>(e.button)->click();
                errors.push_back(modal->findChild<QLabel*>("FindError")->text());
            }
            return false;
        };
    }
    void open(const std::string& bytes) { app->fileCommands().openPath(makeFile("f", bytes)); }
    void find(std::vector<Entry> e) {
        entries = std::move(e);
        errors.clear();
        action("mnuFind")->trigger();
    }
    Span selected() {
        const auto r = app->selection().range();
        return r ? std::pair{r->start, r->length} : Span{-1, 0};
    }
    // Keys as the user presses them in the window, whose rows have the focus once the dialog is gone.
    void press(const char* keys) {
        app->window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&app->window()));
        row(1)->setFocus();
        QTest::keySequence(&app->window(), QKeySequence(keys));
    }
    std::int64_t pageStart() { return app->viewer().offsetOf(0).value_or(-1); }
    QString status() { return app->window().status(); }
    // The tinted spans of each group, which must agree within the group.
    std::vector<std::vector<std::pair<int, int>>> tints() {
        std::vector<std::vector<std::pair<int, int>>> out;
        for (int g = 0; g < 8; ++g) {
            const auto m = app->window().matchMarks(3 * g + 1);
            EXPECT_EQ(app->window().matchMarks(3 * g + 3), m);
            out.push_back(m);
        }
        return out;
    }

    std::vector<Entry> entries;
    std::vector<QString> errors;   // the dialog's error line after each button
    std::vector<QString> offered;  // the patterns the last dialog offered for the kind chosen
};

std::string counting(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>('a' + i % 20);
    return bytes;
}

// Patterns that cannot be used are refused in the dialog with what is wrong, and nothing runs; the one
// after them lands as a search does and selects its match.
TEST_F(Find, RefusedPatternsSayWhyAndAGoodOneLandsAndSelects) {
    std::string bytes = counting(10000);
    bytes.replace(5000, 4, "\x39\x30\x00\x00", 4);  // 12345 as a 32-bit little-endian number
    open(bytes);
    find({{0, "4D 5G"},
          {0, "4D 5"},
          {0, ""},
          {2, "70000", "FindNext", 0, 3},  // does not fit 16 bits
          {2, "12x"},
          {1, QString::fromUtf8("\u20ac"), "FindNext", 0},  // no euro sign in CP437
          {2, "12345", "FindNext", 0, 5}});
    ASSERT_EQ(errors.size(), 7u);
    EXPECT_TRUE(errors[0].contains("not a hex digit") || errors[0].contains("hex"))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains("odd number")) << errors[1].toStdString();
    EXPECT_TRUE(errors[2].contains("empty")) << errors[2].toStdString();
    EXPECT_TRUE(errors[3].contains("does not fit a 16-bit unsigned integer")) << errors[3].toStdString();
    EXPECT_TRUE(errors[4].contains("not a whole number")) << errors[4].toStdString();
    EXPECT_TRUE(errors[5].contains("CP437")) << errors[5].toStdString();
    EXPECT_EQ(errors[6], "");
    EXPECT_EQ(pageStart(), 5000);
    EXPECT_EQ(selected(), Span(5000, 4));
    EXPECT_TRUE(status().startsWith("Found at offset 0x1388")) << status().toStdString();
    EXPECT_EQ(app->window().rangeMark(1), std::pair(0, 4));
}

// A number asked for at offsets that are a multiple of its size passes over the others, and so do its
// tints.
TEST_F(Find, AnAlignedNumberPassesOverTheOthers) {
    std::string bytes = counting(4000);
    for (const std::size_t at : {1001, 1003, 1010}) bytes.replace(at, 2, "\x34\x12", 2);
    open(bytes);
    find({{2, "0x1234", "FindNext", 0, 3, true, false, true}});
    EXPECT_EQ(selected(), Span(1010, 2));
    find({{2, "0x1234", "FindNext", 0, 3, true, false, false}});
    app->viewer().FirstPage();
    press("F3");
    EXPECT_EQ(selected(), Span(1001, 2));
    EXPECT_EQ(tints()[0], (std::vector<std::pair<int, int>>{{2, 2}, {9, 2}}));
}

// F3 and Shift+F3 step through a Find's matches either way, each selected and the page's others
// tinted; an Ascii search takes the keys back and its pages lose the tint.
TEST_F(Find, F3AndShiftF3RepeatTheFindUntilAnAsciiSearchRuns) {
    std::string bytes = counting(20000);
    for (const std::size_t at : {1000, 1050, 1799, 9000}) bytes.replace(at, 4, "MZ\x90\x00", 4);
    bytes.replace(15000, 6, "needle");
    open(bytes);
    find({{0, "4d5a ?? 00"}});
    EXPECT_EQ(pageStart(), 1000);
    EXPECT_EQ(selected(), Span(1000, 4));
    // The page holds two more, tinted: 50 bytes on, and one cut by the page's end.
    auto t = tints();
    EXPECT_EQ(t[0], (std::vector<std::pair<int, int>>{{50, 4}}));
    EXPECT_EQ(t[7], (std::vector<std::pair<int, int>>{{99, 1}}));
    const struct {
        const char* keys;
        std::int64_t landed;
    } steps[] = {{"F3", 1050},       {"F3", 1799},       {"F3", 9000},
                 {"Shift+F3", 1799}, {"Shift+F3", 1050}, {"Shift+F3", 1000}};
    for (const auto& s : steps) {
        press(s.keys);
        EXPECT_EQ(selected(), Span(s.landed, 4)) << s.keys << " to " << s.landed;
        EXPECT_EQ(pageStart(), s.landed);
    }
    press("Shift+F3");
    EXPECT_TRUE(status().startsWith("No match before offset 0x3E8")) << status().toStdString();
    for (int i = 0; i < 4; ++i) press("F3");
    EXPECT_EQ(status(), "End of the file reached: not found");

    setLocate("needle");
    action("mnuAscii")->trigger();
    EXPECT_EQ(selected(), Span(15000, 6));
    for (const auto& group : tints()) EXPECT_TRUE(group.empty());
    app->viewer().FirstPage();
    press("F3");  // the Ascii search's Next
    EXPECT_EQ(selected(), Span(15000, 6));
}

// Find All, from the dialog or by Ctrl+Shift+F after a Find, counts the Find's matches and lists each
// with its bytes; after an Ascii search Ctrl+Shift+F counts the Locate text again.
TEST_F(Find, FindAllCountsAFindsMatchesAndListsTheirBytes) {
    std::string bytes = counting(30000);
    for (const std::size_t at : {100, 20000, 29996}) bytes.replace(at, 4, "\x00\x01\xFE\xFF", 4);
    open(bytes);
    auto* panel = app->window().panel<FindAllPanel>();
    auto* list = panel->findChild<QAbstractItemView*>("FindAllList");
    find({{2, "65279", "FindAllButton", 0, 3, true, true}});  // 0xFEFF, 16-bit unsigned, big-endian
    ASSERT_EQ(panel->listed(), 3);
    EXPECT_EQ(panel->findChild<QLabel*>("FindAllCount")->text(), "3 matches");
    // The panel says what it lists, a Find's kind and options with the pattern.
    const auto what = [&] { return panel->findChild<QLabel*>("FindAllWhat")->text(); };
    EXPECT_EQ(what(), "The matches of number 65279 as a 16-bit unsigned integer, big-endian");
    const QString first = list->model()->index(0, 0).data().toString();
    EXPECT_TRUE(first.startsWith("0x66 (102)")) << first.toStdString();
    EXPECT_TRUE(first.contains("FE FF")) << first.toStdString();
    panel->onPick({20002, 0});
    EXPECT_EQ(selected(), Span(20002, 2));

    find({{0, "00 01"}});
    action("mnuFindAll")->trigger();
    ASSERT_EQ(panel->listed(), 3);
    EXPECT_EQ(what(), "The matches of hex with wildcards 00 01");
    EXPECT_TRUE(list->model()->index(2, 0).data().toString().contains("00 01")) << "29996";

    setLocate("abc");
    action("mnuAscii")->trigger();
    action("mnuFindAll")->trigger();
    EXPECT_EQ(panel->listed(), 1500 - 2);  // "abc" at each 20 bytes, less those the markers cut
    EXPECT_EQ(what(), "The matches of Ascii text \"abc\"");
}

// A regular expression: refused with the engine's word for what is wrong; its matches differ in length,
// and each is landed on, tinted, listed and picked whole.
TEST_F(Find, ARegularExpressionsMatchesAreTakenWhole) {
    std::string bytes = counting(20000);
    bytes.replace(1000, 6, "ZpEeK1");
    bytes.replace(1100, 8, "ZpEeK123");
    bytes.replace(9000, 10, "ZpEeK12345");
    open(bytes);
    find({{3, "ZpEeK([0-9]+"}, {3, "ZpEeK[0-9]+"}});
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].contains("missing )")) << errors[0].toStdString();
    EXPECT_EQ(selected(), Span(1000, 6));
    EXPECT_EQ(tints()[1], (std::vector<std::pair<int, int>>{{0, 8}}));
    press("F3");
    EXPECT_EQ(selected(), Span(1100, 8));
    press("F3");
    EXPECT_EQ(selected(), Span(9000, 10));
    press("Shift+F3");
    EXPECT_EQ(selected(), Span(1100, 8));
    action("mnuFindAll")->trigger();
    auto* panel = app->window().panel<FindAllPanel>();
    ASSERT_EQ(panel->listed(), 3);
    const QString last =
        panel->findChild<QAbstractItemView*>("FindAllList")->model()->index(2, 0).data().toString();
    EXPECT_TRUE(last.contains("5A 70 45 65 4B 31 32 33 34 35")) << last.toStdString();
    panel->onPick({9000, 0});
    EXPECT_EQ(selected(), Span(9000, 10));
}

// Each kind's last patterns are offered again, the latest first, after a restart too.
TEST_F(Find, EachKindsPatternsAreOfferedAgain) {
    open(counting(1000));
    find({{0, "61 62"}});
    find({{1, "cde", "FindNext", 1, 0, false}});
    find({{0, "66 67"}});
    relaunch();
    open(counting(1000));
    find({{0, "68"}});
    EXPECT_EQ(offered, (std::vector<QString>{"66 67", "61 62"}));
    find({{1, "x"}});
    EXPECT_EQ(offered, (std::vector<QString>{"cde"}));
}

}  // namespace
}  // namespace zpeek::test
