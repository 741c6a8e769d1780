// The whole file at a glance: the overview map, the statistics, the strings and the bookmarks, through
// the window.
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <random>

#include "UiFixture.h"

namespace zpeek::test {
namespace {

class Overview : public AppTest {
protected:
    std::string randomBytes(std::size_t n) {
        std::mt19937 gen(1);
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(gen() & 255);
        return s;
    }
    bool waitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
    std::pair<std::int64_t, std::int64_t> selected() {
        const auto r = app->selection().range();
        return r ? std::pair{r->start, r->length} : std::pair<std::int64_t, std::int64_t>{-1, 0};
    }
};

// Shown from the Settings menu, the map is worked out in the background and drawn; the choice is kept; a
// click on it shows the page there; the pointer over it names the slice.
TEST_F(Overview, TheMapShowsTheFileAndGoesWhereClicked) {
    std::string bytes(4 << 20, '\0');
    const std::string noise = randomBytes(1 << 20);
    bytes.replace(3 << 20, 1 << 20, noise);  // the last quarter is random
    app->fileCommands().openPath(makeFile("f", bytes));
    action("mnuOverview")->trigger();
    ASSERT_TRUE(app->window().panel<OverviewPanel>()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !app->overview().running(); }));
    OverviewStrip* strip = app->window().panel<OverviewPanel>()->strip();
    ASSERT_GT(strip->slicesShown(), 0);
    const int h = strip->height();
    EXPECT_TRUE(strip->describe(h / 8).endsWith("zeros")) << strip->describe(h / 8).toStdString();
    EXPECT_TRUE(strip->describe(h - 2).endsWith("random")) << strip->describe(h - 2).toStdString();
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() / 2, h * 7 / 8));
    const auto start = app->viewer().offsetOf(0);
    ASSERT_TRUE(start);
    EXPECT_NEAR(static_cast<double>(*start), 3.5 * (1 << 20), 0.02 * (4 << 20));

    relaunch();
    EXPECT_TRUE(action("mnuOverview")->isChecked());
    action("mnuOverview")->trigger();
    relaunch();
    EXPECT_FALSE(action("mnuOverview")->isChecked());
}

// The statistics of the selected range, or of the whole file, with its counts.
TEST_F(Overview, StatisticsCountTheRangeOrTheFile) {
    app->fileCommands().openPath(makeFile("f", std::string(1000, 'a') + std::string(24, '\0')));
    action("mnuStatistics")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !app->statistics().task().running(); }));
    StatsPanel* panel = app->window().panel<StatsPanel>();
    EXPECT_EQ(panel->heading(), "Whole file (1,024 bytes)");
    EXPECT_TRUE(panel->summary().contains("Zeros 24 (2.3%)")) << panel->summary().toStdString();
    EXPECT_TRUE(panel->summary().contains("Printable 1,000 (97.7%)")) << panel->summary().toStdString();
    app->selection().selectSpan(990, 20);
    action("mnuStatistics")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !app->statistics().task().running(); }));
    EXPECT_TRUE(panel->summary().contains("Zeros 10 (50.0%)")) << panel->summary().toStdString();
    EXPECT_TRUE(panel->summary().startsWith("Entropy 1.000 bits a byte")) << panel->summary().toStdString();
}

// Every string counted and listed, a filter over the list, and a pick that selects the run.
TEST_F(Overview, StringsAreListedFilteredAndPicked) {
    std::string bytes = randomBytes(20000);
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) c = '\x01';
    bytes.replace(100, 11, "hello world");
    bytes.replace(5000, 8, "ELF-TEXT");
    app->fileCommands().openPath(makeFile("f", bytes));
    action("mnuStrings")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !app->strings().task().running(); }));
    StringsPanel* panel = app->window().panel<StringsPanel>();
    EXPECT_EQ(panel->listed(), 2);
    EXPECT_TRUE(panel->count().endsWith("2 strings")) << panel->count().toStdString();
    panel->setFilter("elf");
    ASSERT_EQ(panel->shown(), 1);
    panel->pick(0);
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>(5000, 8)));
    EXPECT_EQ(app->viewer().offsetOf(0), 5000);
}

// Strings asked for another file while those of the last may still be found: the list is the new file's
// alone, whether or not the first search had ended.
TEST_F(Overview, StringsOfAnotherFileAreFoundAfresh) {
    app->fileCommands().openPath(makeFile("big", randomBytes(8 << 20)));
    action("mnuStrings")->trigger();
    std::string bytes(3000, '\x01');
    bytes.replace(10, 6, "second");
    app->fileCommands().openPath(makeFile("small", bytes));
    action("mnuStrings")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !app->strings().task().running(); }));
    StringsPanel* panel = app->window().panel<StringsPanel>();
    ASSERT_EQ(panel->listed(), 1);
    EXPECT_TRUE(panel->count().endsWith("1 string")) << panel->count().toStdString();
    panel->pick(0);
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>(10, 6)));
}

// Ctrl+B marks the selection with a name; F2 and Shift+F2 go round the marks; they are kept for the
// file across a restart, and those a shorter file no longer holds go with a notice; the list exports as
// CSV; a Find all list is marked whole.
TEST_F(Overview, BookmarksAreMadeKeptAndFollowed) {
    const std::string path = makeFile("f", std::string(50000, '.'));
    app->fileCommands().openPath(path);
    std::vector<std::string> names = {"start", "later"};
    app->bookmarks().askName = [&]() -> std::optional<std::string> {
        const std::string n = names.front();
        names.erase(names.begin());
        return n;
    };
    app->selection().selectSpan(100, 4);
    action("mnuBookmark")->trigger();
    app->selection().goTo(40000, 1);
    action("mnuBookmark")->trigger();
    BookmarksPanel* panel = app->window().panel<BookmarksPanel>();
    EXPECT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->rows(), 2);
    EXPECT_EQ(panel->cell(0, 0), "0x64");
    EXPECT_EQ(panel->cell(1, 2), "later");
    action("mnuNextBookmark")->trigger();  // from 40000 round to the first
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>(100, 4)));
    action("mnuPreviousBookmark")->trigger();  // from 100 back round to the last
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>(40000, 1)));
    panel->pick(0);
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>(100, 4)));

    const std::string csv = QFile::encodeName(dir.path()).toStdString() + "/marks.csv";
    app->bookmarks().askExportPath = [&] { return std::optional(csv); };
    panel->findChild<QPushButton*>("ExportBookmarks")->click();
    std::ifstream in(csv);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "offset,length,name\n100,4,start\n40000,1,later\n");

    relaunch();
    app->fileCommands().openPath(path);
    EXPECT_EQ(app->bookmarks().marks().list().size(), 2u);
    relaunch();
    std::filesystem::resize_file(path, 30000);
    app->fileCommands().openPath(path);
    ASSERT_EQ(app->bookmarks().marks().list().size(), 1u);
    EXPECT_TRUE(app->window().status().startsWith("1 bookmark past the end of the file"))
        << app->window().status().toStdString();
    // Read again (F5) after it shrank further and the change was told, the file loses the rest, and the
    // status line says so in place of the change's notice.
    std::filesystem::resize_file(path, 50);
    app->changes().check();
    ASSERT_TRUE(app->window().status().startsWith("The file has changed"));
    action("actReload")->trigger();
    EXPECT_TRUE(app->bookmarks().marks().list().empty());
    EXPECT_TRUE(app->window().status().startsWith("1 bookmark past the end of the file"))
        << app->window().status().toStdString();

    app->fileCommands().openPath(
        makeFile("g", std::string(3000, '.') + "MARK" + std::string(3000, '.') + "MARK"));
    setLocate("MARK");
    action("mnuFindAll")->trigger();
    app->window().panel<FindAllPanel>()->findChild<QPushButton*>("BookmarkAll")->click();
    const std::vector<Bookmark> want = {{3000, 4, "Find all: MARK"}, {6004, 4, "Find all: MARK"}};
    EXPECT_EQ(app->bookmarks().marks().list(), want);
}

// Export writes the list atomically and never over the file on view, by whatever path reaches it.
TEST_F(Overview, BookmarksAreNeverExportedOverTheViewedFile) {
    const std::string viewed = makeFile("viewed.bin", std::string(5000, 'v'));
    app->fileCommands().openPath(viewed);
    app->bookmarks().askName = [] { return std::optional<std::string>(""); };
    app->selection().selectSpan(100, 4);
    action("mnuBookmark")->trigger();
    const std::string link = viewed + ".link";
    std::filesystem::create_symlink(viewed, link);
    for (const std::string& target : {viewed, link}) {
        app->bookmarks().askExportPath = [&] { return std::optional(target); };
        modals.seen.clear();
        app->window().panel<BookmarksPanel>()->findChild<QPushButton*>("ExportBookmarks")->click();
        ASSERT_FALSE(modals.seen.empty()) << target;
        EXPECT_EQ(modals.seen.back().title, "Export Bookmarks");
        EXPECT_EQ(modals.seen.back().text, "The bookmarks cannot be exported over the file on view.");
        std::ifstream in(viewed, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string(5000, 'v')) << target;
    }
}

// Two windows on one file: each change is made to the marks as the settings hold them then, so neither
// window loses the other's, and each window's list takes in the other's marks with its own change.
TEST_F(Overview, TwoWindowsOnOneFileKeepEachOthersBookmarks) {
    const std::string path = makeFile("shared.bin", std::string(5000, 's'));
    ZpeekApp other(std::make_unique<FakeDialog>());
    other.quit = [] {};
    other.load();
    for (ZpeekApp* a : {app.get(), &other}) {
        a->fileCommands().openPath(path);
        a->bookmarks().askName = [] { return std::optional<std::string>(""); };
    }
    const auto markAt = [](ZpeekApp& a, std::int64_t offset) {
        a.selection().selectSpan(offset, 1);
        a.window().action("mnuBookmark")->trigger();
    };
    markAt(*app, 100);
    markAt(other, 200);
    markAt(*app, 300);
    const auto offsets = [](const Bookmarks& marks) {
        std::vector<std::int64_t> out;
        for (const Bookmark& b : marks.list()) out.push_back(b.offset);
        return out;
    };
    const std::vector<std::int64_t> all = {100, 200, 300};
    EXPECT_EQ(offsets(app->bookmarks().marks()), all);
    relaunch();
    app->fileCommands().openPath(path);
    EXPECT_EQ(offsets(app->bookmarks().marks()), all);
}

// A file that cannot be read to its end (a kernel attribute says it holds 4,096 bytes and reads fewer):
// the map says so with the program's message and where, as the statistics do, instead of staying unworked.
TEST_F(Overview, TheMapSaysWhenTheFileCannotBeRead) {
    const std::string attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
    if (!std::filesystem::is_regular_file(attribute)) GTEST_SKIP() << attribute << " is not there";
    app->fileCommands().openPath(attribute);
    action("mnuOverview")->setChecked(true);
    ASSERT_TRUE(waitUntil([&] { return !app->overview().running(); }));
    ASSERT_FALSE(modals.seen.empty());
    EXPECT_EQ(modals.seen.back().title, "Overview Map");
    EXPECT_TRUE(modals.seen.back().text.startsWith("The overview map could not be worked out: "))
        << modals.seen.back().text.toStdString();
    EXPECT_TRUE(app->window().status().startsWith("Overview map: The file could not be read at offset"))
        << app->window().status().toStdString();
}

// A run longer than what the list keeps of it is listed by its first characters and its length, and a
// pick selects all of it.
TEST_F(Overview, ALongStringIsListedByItsStartAndPickedWhole) {
    const std::int64_t length = 300000;
    app->fileCommands().openPath(makeFile("long", "\x01" + std::string(length, 'L') + "\x02"));
    action("mnuStrings")->trigger();
    ASSERT_TRUE(waitUntil([&] { return !app->strings().task().running(); }));
    StringsPanel* panel = app->window().panel<StringsPanel>();
    ASSERT_EQ(panel->listed(), 1);
    panel->pick(0);
    EXPECT_EQ(selected(), (std::pair<std::int64_t, std::int64_t>(1, length)));
}

}  // namespace
}  // namespace zpeek::test
