// What every tool's panel shows belongs to the file on view: another file, F5 or a change of length takes
// a result away, and a task still working one out stops.
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <filesystem>
#include <fstream>

#include "ComparePanel.h"
#include "StructurePanel.h"
#include "UiFixture.h"

namespace zpeek::test {
namespace {

class Panels : public AppTest {
protected:
    bool waitUntil(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
    bool idle() {
        return waitUntil([&] { return !app->tasks().running() && !app->findAll().running(); });
    }
    // Every tool run on the file on view, and each panel holding its result.
    void runEveryTool() {
        setLocate("ab");
        action("mnuFindAll")->trigger();
        action("mnuChecksums")->trigger();
        action("mnuStatistics")->trigger();
        action("mnuStrings")->trigger();
        ASSERT_TRUE(idle());
        ASSERT_EQ(findAll()->listed(), 1);
        ASSERT_TRUE(app->window().panel<ChecksumsPanel>()->heading().startsWith("Whole file"));
        ASSERT_FALSE(app->window().panel<StatsPanel>()->summary().isEmpty());
        ASSERT_TRUE(app->window().panel<StringsPanel>()->count().endsWith("1 string"));
    }
    FindAllPanel* findAll() { return app->window().panel<FindAllPanel>(); }
    void expectCleared() {
        EXPECT_EQ(findAll()->listed(), 0);
        EXPECT_EQ(app->window().panel<ChecksumsPanel>()->heading(), "");
        EXPECT_EQ(app->window().panel<ChecksumsPanel>()->value(0), "");
        EXPECT_EQ(app->window().panel<StatsPanel>()->heading(), "");
        EXPECT_EQ(app->window().panel<StatsPanel>()->summary(), "");
        EXPECT_EQ(app->window().panel<StringsPanel>()->listed(), 0);
        EXPECT_EQ(app->window().panel<StringsPanel>()->count(), "");
    }
};

TEST_F(Panels, AResultOfAnotherFileIsNeverOffered) {
    const std::string bytes = std::string(3000, '\x01') + "abcdef" + std::string(3000, '\x02');
    const struct {
        const char* name;
        std::function<void(const std::string& path)> then;
    } cases[] = {
        {"another file opened",
         [&](const std::string&) { app->fileCommands().openPath(makeFile("b", "xy")); }},
        {"F5", [&](const std::string&) { QTest::keySequence(&app->window(), QKeySequence("F5")); }},
        {"the file grew and a page was shown",
         [&](const std::string& path) {
             std::ofstream(path, std::ios::app) << "more";
             QTest::keySequence(&app->window(), QKeySequence("Ctrl+End"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = makeFile("a", bytes);
        app->fileCommands().openPath(path);
        runEveryTool();
        // Paging through the same file keeps them.
        QTest::keySequence(&app->window(), QKeySequence("PgDown"));
        EXPECT_EQ(findAll()->listed(), 1);
        EXPECT_TRUE(app->window().panel<ChecksumsPanel>()->heading().startsWith("Whole file"));
        c.then(path);
        expectCleared();
    }
}

// A task still at work on the last file stops, and leaves nothing of its work behind.
TEST_F(Panels, ATaskOfTheLastFileStopsAndLeavesNothing) {
    const std::string big = makeFile("big", "");
    std::filesystem::resize_file(big, std::int64_t{1} << 30);
    app->fileCommands().openPath(big);
    action("mnuChecksums")->trigger();
    action("mnuStatistics")->trigger();
    action("mnuStrings")->trigger();
    ASSERT_TRUE(app->tasks().running());
    QTest::keySequence(&app->window(), QKeySequence("F5"));
    EXPECT_FALSE(app->tasks().running());
    expectCleared();
}

// SHA-256 alone at first; a sum ticked beside those shown is worked out and shown with them, one cleared
// goes; the choice is kept across a restart.
TEST_F(Panels, ChecksumsAreTheChosenOnes) {
    const std::string path = makeFile("f", "123456789");
    app->fileCommands().openPath(path);
    ChecksumsPanel* panel = app->window().panel<ChecksumsPanel>();
    const auto box = [&](int i) { return panel->findChild<QCheckBox*>(QString("UseSum%1").arg(i)); };
    action("mnuChecksums")->trigger();
    ASSERT_TRUE(idle());
    const QString sha256 = "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225";
    const QString md5 = "25f9e794323b453885f5181f1b624d0b";
    EXPECT_EQ(panel->value(3), sha256);
    for (const int i : {0, 1, 2, 4}) EXPECT_EQ(panel->value(i), "") << i;
    box(1)->setChecked(true);
    ASSERT_TRUE(idle());
    EXPECT_EQ(panel->value(1), md5);
    EXPECT_EQ(panel->value(3), sha256);
    box(3)->setChecked(false);
    EXPECT_EQ(panel->value(3), "");
    EXPECT_EQ(panel->value(1), md5);
    relaunch();
    panel = app->window().panel<ChecksumsPanel>();
    EXPECT_TRUE(box(1)->isChecked());
    EXPECT_FALSE(box(3)->isChecked());
}

// The save dialogs start in the viewed file's folder, then in the folder last saved to while it exists.
TEST_F(Panels, SaveDialogsStartInTheViewedFilesFolderThenTheLastOneUsed) {
    std::filesystem::create_directory(dir.filePath("viewed").toStdString());
    std::filesystem::create_directory(dir.filePath("saved").toStdString());
    const std::string viewed = dir.filePath("viewed").toStdString();
    const std::string saved = dir.filePath("saved").toStdString();
    app->fileCommands().openPath(makeFile("viewed/f.bin", std::string(100, 'x')));
    EXPECT_EQ(app->saveSelection().folder().start(), viewed);
    EXPECT_EQ(app->bookmarks().folder().start(), viewed);
    app->saveSelection().askPath = [&] { return std::optional(saved + "/part.bin"); };
    app->selection().selectSpan(10, 5);
    action("mnuSaveSelection")->trigger();
    ASSERT_TRUE(idle());
    EXPECT_EQ(app->saveSelection().folder().start(), saved);
    relaunch();
    app->fileCommands().openPath(viewed + "/f.bin");
    EXPECT_EQ(app->bookmarks().folder().start(), saved);
    std::filesystem::remove_all(saved);
    EXPECT_EQ(app->bookmarks().folder().start(), viewed);
}

// Every panel's command brings its tab to the front among the others.
TEST_F(Panels, APanelsCommandBringsItsTabToTheFront) {
    app->fileCommands().openPath(makeFile("f", std::string(5000, 'x')));
    action("mnuInspector")->setChecked(true);
    action("mnuStatistics")->trigger();
    ASSERT_TRUE(idle());
    BookmarksPanel* marks = app->window().panel<BookmarksPanel>();
    QTest::keySequence(&app->window(), QKeySequence("Ctrl+Shift+B"));
    EXPECT_TRUE(waitUntil([&] { return marks->isVisible() && !marks->visibleRegion().isEmpty(); }));
    EXPECT_TRUE(app->window().panel<StatsPanel>()->visibleRegion().isEmpty());
}

// With every panel the settings show, the window fits the screen it opens on: the tabs narrow beside the
// rows, or go below them where a screen is too narrow for them beside.
TEST_F(Panels, TheWindowWithItsPanelsFitsTheScreen) {
    const struct {
        QSize screen;
        bool below;
    } cases[] = {{{1280, 1024}, false}, {{1024, 768}, true}, {{1600, 1200}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.width());
        app->window().screenRoom = [&c] { return QRect(QPoint(0, 0), c.screen); };
        app->fileCommands().openPath(makeFile("f", std::string(5000, 'x')));
        action("mnuOverview")->setChecked(true);
        action("mnuInspector")->setChecked(true);
        setLocate("x");
        action("mnuFindAll")->trigger();
        ASSERT_TRUE(idle());
        frmEditor& w = app->window();
        const auto fits = [&] {
            return w.frameGeometry().width() <= c.screen.width() &&
                   w.frameGeometry().height() <= c.screen.height();
        };
        EXPECT_TRUE(waitUntil(fits)) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        EXPECT_EQ(w.panelsBelow(), c.below);
        EXPECT_TRUE(app->window().panel<FindAllPanel>()->isVisible());
        EXPECT_TRUE(app->window().panel<ValuesPanel>()->isVisible());
        // Closing the tabs gives the room back, and the rows stay whole.
        action("mnuInspector")->setChecked(false);
        app->window().panel<FindAllPanel>()->close();
        action("mnuOverview")->setChecked(false);
        EXPECT_TRUE(waitUntil([&] { return w.width() == w.centralWidget()->width(); }));
        EXPECT_TRUE(fits());
    }
}

// A tab alone beside the rows is as narrow as the screen leaves it: its list or table shows whole, frame
// and scroll bar in the tab, and what its lines do not fit is cut and scrolls.
TEST_F(Panels, ATabsListShowsWholeHoweverNarrowTheTab) {
    const auto wholeWidth = [](QWidget* x) {
        return x->isVisible() && x->visibleRegion().boundingRect().width() == x->width();
    };
    for (const QSize screen : {QSize(1280, 1024), QSize(1600, 1200), QSize(1024, 768)}) {
        SCOPED_TRACE(screen.width());
        frmEditor& w = app->window();
        w.screenRoom = [screen] { return QRect(QPoint(0, 0), screen); };
        app->fileCommands().openPath(makeFile("f", std::string(5000, 'x')));
        setLocate("x");
        action("mnuFindAll")->trigger();
        ASSERT_TRUE(idle());
        ASSERT_TRUE(waitUntil([&] { return !findAll()->visibleRegion().isEmpty(); }));
        QApplication::processEvents();
        EXPECT_TRUE(wholeWidth(findAll()->findChild<QListView*>("FindAllList")));
        // As narrow as a tab may be, as the window manager or the user may leave it.
        if (!w.panelsBelow()) {
            w.resizeDocks({findAll()}, {findAll()->widget()->minimumWidth()}, Qt::Horizontal);
            QApplication::processEvents();
            EXPECT_TRUE(wholeWidth(findAll()->findChild<QListView*>("FindAllList")));
        }
        findAll()->close();
        action("mnuInspector")->setChecked(true);
        ValuesPanel* inspector = w.panel<ValuesPanel>();
        ASSERT_TRUE(waitUntil([&] { return !inspector->visibleRegion().isEmpty(); }));
        if (!w.panelsBelow())
            w.resizeDocks({inspector}, {inspector->widget()->minimumWidth()}, Qt::Horizontal);
        QApplication::processEvents();
        EXPECT_TRUE(wholeWidth(inspector->findChild<QTableWidget*>("InspectorValues")));
        action("mnuInspector")->setChecked(false);
    }
}

// With the Compare panel, the map, the inspector and a list shown, on each screen the window and its frame
// lie on the screen, the status bar shows, the Compare panel's texts and buttons show whole and the other
// file's page at least in part (whole where the screen has room for it), the tabs keep their least height,
// and the rows show; what does not fit scrolls.
TEST_F(Panels, EveryPanelShownIsUsableOnEveryScreen) {
    const struct {
        QSize screen;
        bool wholePage;
    } cases[] = {{{1024, 768}, false}, {{1280, 1024}, false}, {{1600, 1200}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.width());
        frmEditor& w = app->window();
        w.screenRoom = [&c] { return QRect(QPoint(0, 0), c.screen); };
        const std::string a(5000, 'x');
        app->fileCommands().openPath(makeFile("a", a));
        action("mnuOverview")->setChecked(true);
        action("mnuInspector")->setChecked(true);
        setLocate("x");
        action("mnuFindAll")->trigger();
        dialog->files.push_back(makeFile("b", a + "y"));
        action("mnuCompareWith")->trigger();
        ASSERT_TRUE(idle());
        ASSERT_TRUE(waitUntil([&] { return !app->compare().running(); }));
        const auto fits = [&] {
            return w.frameGeometry().width() <= c.screen.width() &&
                   w.frameGeometry().height() <= c.screen.height();
        };
        EXPECT_TRUE(waitUntil(fits)) << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        QApplication::processEvents();
        const auto whole = [](QWidget* x) {
            return x->isVisible() && x->visibleRegion().boundingRect() == x->rect();
        };
        EXPECT_TRUE(whole(w.statusBar()));
        EXPECT_LE(w.statusBar()->geometry().bottom(), w.height());
        ComparePanel* compare = w.panel<ComparePanel>();
        ASSERT_TRUE(compare->isVisible());
        for (QLabel* l : compare->findChildren<QLabel*>())
            EXPECT_TRUE(whole(l)) << l->objectName().toStdString();
        for (QToolButton* b : compare->findChildren<QToolButton*>())
            EXPECT_TRUE(whole(b)) << b->text().toStdString();
        EXPECT_GE(compare->page()->visibleRegion().boundingRect().height(),
                  compare->page()->minimumSizeHint().height());
        EXPECT_EQ(whole(compare->page()), c.wholePage);
        FindAllPanel* tab = findAll();
        EXPECT_TRUE(tab->isVisible());
        EXPECT_GE(tab->widget()->height(), tab->widget()->minimumHeight());
        EXPECT_GE(tab->widget()->minimumHeight(), 100);
        EXPECT_FALSE(w.client()->visibleRegion().isEmpty());
        // The Structure panel, brought to the front among the tabs, shows rows of fields.
        action("mnuStructure")->trigger();
        ASSERT_TRUE(waitUntil([&] { return !app->structure().parsing(); }));
        QApplication::processEvents();
        QTreeView* fields = w.panel<StructurePanel>()->view();
        EXPECT_TRUE(fields->isVisible());
        EXPECT_GE(fields->visibleRegion().boundingRect().height(), fields->minimumHeight());
        EXPECT_TRUE(whole(w.statusBar()));
        compare->close();
    }
}

}  // namespace
}  // namespace zpeek::test
