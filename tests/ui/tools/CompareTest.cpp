// Two files compared through the window: the other file's page and the marks, going from difference to
// difference, the list, the offset between the files, and the other file's changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTest>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>

#include "ComparePanel.h"
#include "DifferencesPanel.h"
#include "UiFixture.h"

namespace zpeek::test {
namespace {

class Compare : public AppTest {
protected:
    static std::string randomBytes(std::size_t n, unsigned seed) {
        std::mt19937 gen(seed);
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(gen() & 255);
        return s;
    }
    static std::string flipped(std::string s, std::initializer_list<std::size_t> at) {
        for (const std::size_t i : at) s[i] = static_cast<char>(~s[i]);
        return s;
    }
    bool waitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
    // Opens a and compares it with b through File > Compare With..., and waits for the count.
    void compare(const std::string& a, const std::string& b) {
        app->fileCommands().openPath(makeFile("a", a));
        dialog->files.push_back(makeFile("b", b));
        action("mnuCompareWith")->trigger();
        ASSERT_TRUE(app->compare().comparing());
        settle();
    }
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return !app->compare().running(); }));
    }
    void press(const char* name) {
        action(name)->trigger();
        settle();
    }
    std::pair<std::int64_t, std::int64_t> selected() {
        const auto r = app->selection().range();
        return r ? std::pair{r->start, r->length} : std::pair<std::int64_t, std::int64_t>{-1, 0};
    }
    ComparePanel* panel() { return app->window().panel<ComparePanel>(); }
    QString status() { return app->window().status(); }
    std::vector<std::pair<int, int>> marks(int line) { return app->window().differenceMarks(line); }
};

// The panel shows the other file's bytes at the page's offsets in the page's rows; the differing bytes are
// tinted there and in the main rows, on every page; a byte only the other file has differs; the count, the
// list and the map agree; closing the panel ends it all.
TEST_F(Compare, TheOtherFilesPageFollowsWithItsDifferencesMarked) {
    const std::string a = randomBytes(3000, 1);
    const std::string b = flipped(a, {5, 6, 850}) + "0123456789";
    compare(a, b);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_TRUE(panel()->heading().contains("3,010 bytes")) << panel()->heading().toStdString();
    using Spans = std::vector<std::pair<int, int>>;
    for (const int line : {1, 2, 3}) EXPECT_EQ(marks(line), (Spans{{5, 2}}));
    EXPECT_EQ(marks(4), Spans{});
    QString high;
    for (int i = 0; i < 100; ++i) high += "0123456789ABCDEF"[static_cast<std::uint8_t>(b[i]) >> 4];
    EXPECT_EQ(panel()->page()->rowText(2), high);
    EXPECT_TRUE(panel()->page()->tinted(5) && panel()->page()->tinted(6));
    EXPECT_FALSE(panel()->page()->tinted(7));

    app->viewer().PageDown();  // bytes 800..1599: 850 is column 50 of the first group
    for (const int line : {1, 2, 3}) EXPECT_EQ(marks(line), (Spans{{50, 1}}));
    EXPECT_FALSE(panel()->page()->tinted(5));

    const auto counted = app->compare().counted();
    ASSERT_TRUE(counted);
    EXPECT_EQ(counted->runs, 3);
    EXPECT_EQ(counted->bytes, 13);
    const std::vector<FileCompare::Run> runs = {{5, 2}, {850, 1}, {3000, 10}};
    EXPECT_EQ(app->window().panel<DifferencesPanel>()->runs(), runs);
    EXPECT_GT(app->window().panel<OverviewPanel>()->strip()->differencesShown(), 0);

    panel()->close();
    EXPECT_FALSE(app->compare().comparing());
    for (const int line : {1, 2, 3}) EXPECT_EQ(marks(line), Spans{});
    EXPECT_EQ(app->window().panel<OverviewPanel>()->strip()->differencesShown(), 0);
}

// Next and Previous Difference land on each run in turn, its page shown and the run selected as the
// range, and say when none is left either way.
TEST_F(Compare, NextAndPreviousDifferenceSelectEachRun) {
    const std::string a = randomBytes(20000, 2);
    const std::string b = flipped(
        a, {100, 101, 102, 9000, 19990, 19991, 19992, 19993, 19994, 19995, 19996, 19997, 19998, 19999});
    compare(a, b);
    const std::vector<std::pair<std::int64_t, std::int64_t>> runs = {{100, 3}, {9000, 1}, {19990, 10}};
    for (const auto& run : runs) {
        press("mnuNextDifference");
        EXPECT_EQ(selected(), run);
        const auto start = app->viewer().offsetOf(0);
        ASSERT_TRUE(start);
        EXPECT_TRUE(run.first >= *start && run.first < *start + 800) << *start;
    }
    press("mnuNextDifference");
    EXPECT_EQ(status(), "No difference after this point");
    EXPECT_EQ(selected(), runs.back());
    for (auto run = runs.rbegin() + 1; run != runs.rend(); ++run) {
        press("mnuPreviousDifference");
        EXPECT_EQ(selected(), *run);
    }
    press("mnuPreviousDifference");
    EXPECT_EQ(status(), "No difference before this point");
    // With nothing selected, each goes from the page on view and takes a run on it first, either way.
    app->selection().clearRange();
    app->viewer().LastPage();
    press("mnuPreviousDifference");
    EXPECT_EQ(selected(), runs.back());
    app->selection().clearRange();
    app->viewer().FirstPage();
    press("mnuNextDifference");
    EXPECT_EQ(selected(), runs.front());
}

// Lined up by hand or by Realign Here after an insertion, the files agree again; every figure counts with
// the offset in force; an offset that is not a number is refused with a message.
TEST_F(Compare, TheOffsetIsSetShiftedAndRealigned) {
    const std::string a = randomBytes(5000, 3);
    std::string b = a;
    b.insert(1000, "XYZWV");
    compare(a, b);
    EXPECT_GT(app->compare().counted()->bytes, 3000);
    press("mnuRealign");  // the first difference is at 1000, on the first page
    EXPECT_EQ(app->compare().delta(), 5);
    const auto counted = app->compare().counted();
    ASSERT_TRUE(counted);
    ASSERT_FALSE(counted->listed.empty());
    const FileCompare::Run& last = counted->listed.back();
    EXPECT_LE(last.offset + last.length, 1000);  // only the bytes before the insertion differ now
    EXPECT_TRUE(panel()->heading().contains("x + 5")) << panel()->heading().toStdString();

    press("mnuShiftOtherOn");
    EXPECT_EQ(app->compare().delta(), 6);
    press("mnuShiftOtherBack");
    press("mnuShiftOtherBack");
    EXPECT_EQ(app->compare().delta(), 4);

    std::deque<std::string> answers = {"-0x10", "five"};
    app->compare().askDelta = [&]() -> std::optional<std::string> {
        const std::string next = answers.front();
        answers.pop_front();
        return next;
    };
    press("mnuCompareOffset");
    EXPECT_EQ(app->compare().delta(), -16);
    // This file's first 16 bytes have no partner in the other: they differ.
    EXPECT_EQ(app->compare().counted()->listed.front().offset, 0);
    EXPECT_GE(app->compare().counted()->listed.front().length, 16);
    const std::size_t before = modals.seen.size();
    press("mnuCompareOffset");
    EXPECT_EQ(app->compare().delta(), -16);
    ASSERT_EQ(modals.seen.size(), before + 1);
    EXPECT_EQ(modals.seen.back().title, "Compare Offset");
}

// Realigned after bytes inserted before this file's first, the other file's extra bytes are a difference
// at negative offsets: counted, listed, gone to and exported like any other.
TEST_F(Compare, TheOtherFilesLeadingBytesDiffer) {
    const std::string a = randomBytes(5000, 5);
    compare(a, "XYZ" + a);
    press("mnuRealign");
    EXPECT_EQ(app->compare().delta(), 3);
    ASSERT_TRUE(app->compare().counted());
    EXPECT_EQ(app->compare().counted()->listed, (std::vector<FileCompare::Run>{{-3, 3}}));
    EXPECT_EQ(app->compare().counted()->bytes, 3);
    DifferencesPanel* list = app->window().panel<DifferencesPanel>();
    ASSERT_EQ(list->runs().size(), 1U);
    EXPECT_TRUE(list->line(0).startsWith("-0x3 (-3), 3 bytes  this -- -- -- | other 58 59 5A"))
        << list->line(0).toStdString();

    press("mnuNextDifference");
    EXPECT_TRUE(status().contains("No difference after")) << status().toStdString();
    app->viewer().LastPage();
    press("mnuPreviousDifference");
    EXPECT_EQ(app->viewer().offsetOf(0), 0);
    EXPECT_EQ(status(), "Before this file's start the other file has 3 bytes more, from offset -3 (-0x3)");

    const std::string out = QFile::encodeName(dir.path()).toStdString() + "/d.csv";
    app->compare().askExportPath = [&] { return std::optional<std::string>(out); };
    list->onExport();
    std::ifstream in(out);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(csv, "offset,offset_hex,length,this_bytes,other_bytes\n-3,-0x3,3,-- -- --,58 59 5A\n");
}

// An offset larger than both files is refused with a message, at the extremes of 64 bits too, and the
// shifts by a byte stop at the last offset that still compares something.
TEST_F(Compare, AnOffsetLargerThanBothFilesIsRefusedAndShiftsStopThere) {
    compare("12345678", "12345678");
    std::deque<std::string> answers = {"-0x8000000000000000", "9223372036854775807", "-9", "-8"};
    app->compare().askDelta = [&]() -> std::optional<std::string> {
        const std::string next = answers.front();
        answers.pop_front();
        return next;
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::size_t before = modals.seen.size();
        press("mnuCompareOffset");
        EXPECT_EQ(app->compare().delta(), 0);
        ASSERT_EQ(modals.seen.size(), before + 1);
        EXPECT_TRUE(modals.seen.back().text.contains("larger than both files"))
            << modals.seen.back().text.toStdString();
    }
    press("mnuCompareOffset");
    EXPECT_EQ(app->compare().delta(), -8);
    EXPECT_EQ(app->compare().counted()->runs, 1);
    EXPECT_EQ(app->compare().counted()->bytes, 16);  // each file's eight, which the other lacks there
    press("mnuShiftOtherBack");
    EXPECT_EQ(app->compare().delta(), -8);
    EXPECT_TRUE(status().contains("goes no further")) << status().toStdString();
    press("mnuShiftOtherOn");
    EXPECT_EQ(app->compare().delta(), -7);
}

// A count during which a file changed is said to be out of date, never shown as the files' figure.
TEST_F(Compare, ACountThatAFileChangedUnderIsMarkedOutOfDate) {
    const std::string a = randomBytes(64 << 10, 11);
    app->fileCommands().openPath(makeFile("a", a));
    const std::string other = makeFile("b", a);
    // An old stamp, so that the change below gives it a new one whatever the clock's grain.
    const timespec old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), old, 0), 0);
    dialog->files.push_back(other);
    action("mnuCompareWith")->trigger();
    ASSERT_TRUE(app->compare().running());  // the count goes on in the window's pauses
    {
        std::fstream f(other, std::ios::in | std::ios::out | std::ios::binary);
        f << std::string(100, 'x');
    }
    settle();
    EXPECT_TRUE(panel()->count().startsWith("Out of date")) << panel()->count().toStdString();
    EXPECT_FALSE(panel()->count().contains("No differences")) << panel()->count().toStdString();
    action("actReload")->trigger();
    settle();
    EXPECT_FALSE(panel()->count().startsWith("Out of date")) << panel()->count().toStdString();
    EXPECT_EQ(app->compare().counted()->bytes, 100 - std::count(a.begin(), a.begin() + 100, 'x'));
}

// The list goes to a run on a click and is exported as CSV with both sides' first bytes.
TEST_F(Compare, TheListGoesToARunAndIsExported) {
    const std::string a(3000, 'a');
    std::string b = a;
    b.replace(2500, 2, "bc");
    compare(a, b);
    DifferencesPanel* list = app->window().panel<DifferencesPanel>();
    press("mnuDifferences");
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->runs().size(), 1U);
    EXPECT_TRUE(list->line(0).contains("this 61 61 | other 62 63")) << list->line(0).toStdString();
    list->onPick(list->runs().front());
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>{2500, 2}));
    const std::string out = QFile::encodeName(dir.path()).toStdString() + "/d.csv";
    app->compare().askExportPath = [&] { return std::optional<std::string>(out); };
    list->onExport();
    std::ifstream in(out);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(csv, "offset,offset_hex,length,this_bytes,other_bytes\n2500,0x9C4,2,61 61,62 63\n");
}

// Nothing the program writes goes over the compared file, by whatever path reaches it: the list's
// export, Save Selection and the bookmarks' export are each refused with the reason, and the file keeps
// every byte.
TEST_F(Compare, NoWriterGoesOverTheComparedFile) {
    const std::string a = randomBytes(2000, 7);
    const std::string b = flipped(a, {100});
    compare(a, b);
    const std::string other = makeFile("b", b);
    const std::string folder = QFile::encodeName(dir.path()).toStdString();
    std::filesystem::create_symlink(other, folder + "/link");
    std::filesystem::create_hard_link(other, folder + "/hard");
    const int fd = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    app->selection().selectSpan(0, 16);
    const std::function<void(const std::string&)> writers[] = {
        [&](const std::string& p) {
            app->compare().askExportPath = [p] { return std::optional<std::string>(p); };
            app->window().panel<DifferencesPanel>()->onExport();
        },
        [&](const std::string& p) {
            app->saveSelection().askPath = [p] { return std::optional<std::string>(p); };
            app->saveSelection().saveSelection();
        },
        [&](const std::string& p) {
            app->bookmarks().askExportPath = [p] { return std::optional<std::string>(p); };
            app->bookmarks().panel()->onExport();
        },
    };
    for (const std::string& p :
         {other, folder + "/link", folder + "/hard", "/proc/self/fd/" + std::to_string(fd)}) {
        for (std::size_t w = 0; w < std::size(writers); ++w) {
            SCOPED_TRACE(p + ", writer " + std::to_string(w));
            const std::size_t before = modals.seen.size();
            writers[w](p);
            settle();
            ASSERT_EQ(modals.seen.size(), before + 1);
            EXPECT_TRUE(modals.seen.back().text.contains("the file being compared with"))
                << modals.seen.back().text.toStdString();
            std::ifstream in(other, std::ios::binary);
            EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), b);
        }
    }
    ::close(fd);
}

// The dialog that chooses the file to compare with is titled for that, not "Open" as File > Open's is.
TEST_F(Compare, TheDialogIsTitledForWhatItChooses) {
    dialog->files.push_back(makeFile("a", "first"));
    app->fileCommands().mnuFileItem(0);
    dialog->files.push_back(makeFile("b", "other"));
    action("mnuCompareWith")->trigger();
    settle();
    EXPECT_EQ(dialog->titlesShown, (std::vector<std::string>{"Open", "Compare With"}));
}

// Another file on view ends the comparison: its panel, list and marks go, and the status bar says so.
TEST_F(Compare, AnotherFileOnViewEndsTheComparison) {
    const std::string a = randomBytes(3000, 12);
    compare(a, flipped(a, {5}));
    ASSERT_EQ(app->compare().counted()->runs, 1);
    app->fileCommands().openPath(makeFile("c", randomBytes(3000, 13)));
    settle();
    EXPECT_FALSE(app->compare().comparing());
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(marks(1).empty());
    EXPECT_TRUE(status().contains("comparison ended")) << status().toStdString();
}

// A change to the other file is told; F5 reads both again and counts anew. A file compared with itself
// is all equal.
TEST_F(Compare, TheOtherFilesChangeIsToldAndF5ReadsItAgain) {
    const std::string a = randomBytes(4000, 4);
    compare(a, a);
    EXPECT_EQ(app->compare().counted()->runs, 0);
    EXPECT_EQ(panel()->count(), "No differences: the files are equal where they are compared");
    makeFile("b", flipped(a, {10}) + "more");
    ASSERT_TRUE(waitUntil([&] { return status().contains("has changed: F5 reads both again"); }))
        << status().toStdString();
    action("actReload")->trigger();
    settle();
    EXPECT_TRUE(panel()->heading().contains("4,004 bytes")) << panel()->heading().toStdString();
    EXPECT_EQ(app->compare().counted()->runs, 2);
}

// A file that cannot be read to its end gets a message with the offset, never "no differences".
TEST_F(Compare, AnUnreadableFileIsToldNotTakenForEqual) {
    const std::string attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
    if (!std::filesystem::is_regular_file(attribute)) GTEST_SKIP() << attribute << " is not there";
    app->fileCommands().openPath(makeFile("a", std::string(4096, ' ')));
    dialog->files.push_back(attribute);
    action("mnuCompareWith")->trigger();
    settle();
    EXPECT_FALSE(app->compare().counted());
    ASSERT_FALSE(modals.seen.empty());
    EXPECT_EQ(modals.seen.back().title, "Compare");
    EXPECT_TRUE(modals.seen.back().text.contains("reading failed at offset"))
        << modals.seen.back().text.toStdString();
    EXPECT_FALSE(panel()->count().startsWith("No differences"));
}

}  // namespace
}  // namespace zpeek::test
