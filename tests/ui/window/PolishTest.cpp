// What users expect of the window beyond its layout: the About window's text and frame, plain
// separators, the usual keys, the search box's start text, where dialogs open, Go To, placement.
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWheelEvent>

#include "UiFixture.h"
#include "WindowPlacement.h"
#include "ZScrollBar.h"
#include "frmAbout.h"

namespace zpeek::test {
namespace {

using Polish = AppTest;

// Bytes whose page at any offset is easy to tell: byte k (1-based) is 'A' + (k - 1) % 26.
std::string alphabetFile(std::size_t n) {
    std::string s(n, ' ');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('A' + i % 26);
    return s;
}

TEST_F(Polish, TheAboutTextFitsItsLabelAndTheWindowHasNoButtons) {
    modals.onModal = [&](QWidget* w) {
        auto* label = w->findChild<QLabel*>("lblAbout");
        EXPECT_EQ(label->text(), frmAbout::aboutText());
        EXPECT_EQ(label->size(), QSize(353, 217));
        EXPECT_LE(label->heightForWidth(label->width()), label->height())
            << label->font().toString().toStdString();
        EXPECT_TRUE(label->font().bold());
        // No window manager frame, so no minimise, maximise or close button: the title bar is its own.
        const Qt::WindowFlags flags = w->windowFlags();
        EXPECT_TRUE(flags & Qt::FramelessWindowHint);
        for (Qt::WindowType button : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                      Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint})
            EXPECT_FALSE(flags & button);
        EXPECT_EQ(w->minimumSize(), w->maximumSize());  // a fixed border
        EXPECT_EQ(w->windowTitle(), "About");
        // Centred over the main window.
        EXPECT_EQ(w->frameGeometry().center().x() / 2, app->window().frameGeometry().center().x() / 2);
        return true;
    };
    action("mnuAbout")->trigger();
    ASSERT_EQ(modals.seen.size(), 1u);
}

TEST_F(Polish, FileMenuSeparatorsArePlainLines) {
    for (int i : {2, 6}) {
        QAction* a = app->window().fileItem(i);
        EXPECT_TRUE(a->isSeparator());
        EXPECT_TRUE(a->text().isEmpty());
        EXPECT_EQ(a->objectName(), "mnuFileItem");
    }
}

TEST_F(Polish, TheUsualKeysReachTheirCommands) {
    QDir::setCurrent(ZPEEK_BIN_DIR);  // where the help file is
    app->fileCommands().openPath(makeFile("keys.bin", alphabetFile(5000)));
    int asked = 0;
    app->askOffset = [&]() -> std::optional<std::string> {
        ++asked;
        return std::nullopt;
    };
    struct Key {
        QKeySequence keys;
        const char* action;
        std::function<bool()> happened;
    };
    const Key table[] = {
        {QKeySequence("Ctrl+O"), "mnuFileItem", [&] { return dialog->filtersShown.size() == 1; }},
        {QKeySequence("Ctrl+G"), "mnuGoTo", [&] { return asked == 1; }},
        {QKeySequence("F1"), "mnuXhelp", [&] { return app->help().window() != nullptr; }},
        {QKeySequence("Ctrl+F"), "actFindBox",
         [&] {
             auto* locate = app->window().element(Element::Locate);
             return locate->hasFocus() &&
                    static_cast<QLineEdit*>(locate)->selectedText() == "Hex or Ascii Value To Locate";
         }},
        {QKeySequence("Ctrl+Q"), "mnuFileItem", [&] { return quits == 1; }},
    };
    for (const Key& k : table) {
        SCOPED_TRACE(k.keys.toString().toStdString());
        bool bound = false;
        for (QAction* a : app->window().findChildren<QAction*>(k.action)) bound |= a->shortcut() == k.keys;
        EXPECT_TRUE(bound);
        app->window().activateWindow();
        QApplication::setActiveWindow(&app->window());
        row(1)->setFocus();
        QTest::keySequence(&app->window(), k.keys);
        QApplication::processEvents();
        EXPECT_TRUE(k.happened());
    }
    // The keys the menus had before keep their items.
    EXPECT_EQ(app->window().fileItem(1)->shortcut(), QKeySequence("Ctrl+R"));
    EXPECT_EQ(app->window().editItem(1)->shortcut(), QKeySequence("Ctrl+P"));
    EXPECT_EQ(app->window().editItem(0)->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(action("mnuNext")->shortcut(), QKeySequence("F3"));
}

TEST_F(Polish, TheSearchBoxSelectsItsStartTextWhenTabOrTheMouseFocusesIt) {
    auto* locate = static_cast<QLineEdit*>(app->window().element(Element::Locate));
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "mouse" : "tab");
        row(1)->setFocus();
        QApplication::processEvents();
        if (mouse)
            QTest::mouseClick(locate, Qt::LeftButton, {}, QPoint(20, locate->height() / 2));
        else
            locate->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        EXPECT_EQ(locate->selectedText(), "Hex or Ascii Value To Locate");
        EXPECT_EQ(locate->text(), "Hex or Ascii Value To Locate");  // unchanged until the user types
    }
    QTest::keyClicks(locate, "4d5a");
    EXPECT_EQ(locate->text(), "4d5a");
    // A text of the user's own is left as it is by a click.
    row(1)->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(locate, Qt::LeftButton, {}, QPoint(20, locate->height() / 2));
    QApplication::processEvents();
    EXPECT_TRUE(locate->selectedText().isEmpty());
}

TEST_F(Polish, TheOpenDialogStartsBesideTheFileOnViewAndTheFontDialogOnTheRowsFont) {
    // A program started from a folder of its own, which start-up leaves for the program's folder.
    QDir(dir.path()).mkdir("start");
    QDir::setCurrent(dir.filePath("start"));
    auto fake = std::make_unique<FakeDialog>();
    FakeDialog* shown = fake.get();
    ZpeekApp started(std::move(fake));
    started.load();
    started.window().fileItem(0)->trigger();  // cancelled
    QDir(dir.path()).mkdir("sub");
    started.fileCommands().openPath(makeFile("sub/seen.bin", "on view"));
    started.fileCommands().openPath(dir.path().toStdString() + "/missing.bin");  // fails: seen.bin stays
    started.window().fileItem(0)->trigger();
    ASSERT_EQ(shown->foldersShown.size(), 2u);
    EXPECT_EQ(shown->foldersShown[0], dir.filePath("start").toStdString());
    EXPECT_EQ(shown->foldersShown[1], dir.path().toStdString() + "/sub");

    const QFont atStart = row(1)->font();
    dialog->fonts = {{"Liberation Mono", 11}};
    app->window().action("mnuFontSizesItem")->trigger();
    app->window().action("mnuFontSizesItem")->trigger();  // cancelled, but opened on the font now shown
    ASSERT_EQ(dialog->fontShownOn.size(), 2u);
    EXPECT_EQ(dialog->fontShownOn[0].first, atStart.family().toStdString());
    EXPECT_DOUBLE_EQ(dialog->fontShownOn[0].second, 9);
    EXPECT_EQ(dialog->fontShownOn[1].first, row(1)->font().family().toStdString());
    EXPECT_DOUBLE_EQ(dialog->fontShownOn[1].second, 11);
}

TEST_F(Polish, GoToShowsThePageAtAnOffsetOrSaysWhyNot) {
    const std::string bytes = alphabetFile(50000);
    app->fileCommands().openPath(makeFile("goto.bin", bytes));
    struct Case {
        const char* text;
        std::int64_t page;       // the offset shown first, 0 when refused
        const char* byteOffset;  // the last position shown
        int blobs, bytes;        // the bars after it
    };
    // 50,000 bytes step 100 bytes a blob; Bytes stands at its middle, at its start when Blobs stands
    // at 1 and at its end once the page starts at the last byte.
    const Case cases[] = {
        {"1", 1, "800", 0, 16384},
        {"25,000", 25000, "25,799", 250, 16384},
        {"25000", 25000, "25,799", 250, 16384},
        {"0x61a8", 25000, "25,799", 250, 16384},
        {"120", 120, "919", 1, 0},
        {"50000", 50000, "EOF", 500, 32767},
        {"0", 0, "", 0, 0},
        {"50001", 0, "", 0, 0},
        {"garbage", 0, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        app->viewer().GoTo("2,000");  // a known page to start from
        const std::string before = row(1)->text().toStdString();
        const std::size_t messages = modals.seen.size();
        app->askOffset = [&] { return std::optional<std::string>(c.text); };
        action("mnuGoTo")->trigger();
        if (c.page == 0) {
            ASSERT_EQ(modals.seen.size(), messages + 1);
            EXPECT_EQ(modals.seen.back().title, "Go To");
            EXPECT_EQ(row(1)->text().toStdString(), before);
            EXPECT_EQ(label(Element::ByteOffset), "2,799");
            continue;
        }
        EXPECT_EQ(modals.seen.size(), messages);
        const std::string expected = bytes.substr(static_cast<std::size_t>(c.page - 1), 5);
        EXPECT_EQ(row(1)->text().left(static_cast<int>(expected.size())).toStdString(), expected);
        EXPECT_EQ(label(Element::ByteOffset), c.byteOffset);
        EXPECT_EQ(app->window().barValue(Bar::Blobs), c.blobs);
        EXPECT_EQ(app->window().barValue(Bar::Bytes), c.bytes);
    }
}

TEST_F(Polish, GoToWithoutAFileAsksNothing) {
    int asked = 0;
    app->askOffset = [&] {
        ++asked;
        return std::optional<std::string>("1");
    };
    action("mnuGoTo")->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(modals.seen.empty());
}

TEST_F(Polish, ANotchMovesBlobsOneStepOverTheBar) {
    app->fileCommands().openPath(makeFile("wheel.bin", std::string(100000, 'w')));
    ZScrollBar* blobs = app->window().bar(Bar::Blobs);
    for (QWidget* target : {static_cast<QWidget*>(blobs)}) {
        const int before = app->window().barValue(Bar::Blobs);
        QWheelEvent notch(QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &notch);
        EXPECT_EQ(app->window().barValue(Bar::Blobs), before + 1) << target->objectName().toStdString();
    }
}

TEST_F(Polish, AnEnlargedWindowIsWhiteAroundItsClientArea) {
    app->window().resize(1300, 900);
    QApplication::processEvents();
    const QImage shot = app->window().grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(1250, 850)), QColor(255, 255, 255));
}

TEST(WindowPlacement, TheFrameIsCentredAndNeverLeavesTheTopLeftOfTheScreen) {
    struct Case {
        QSize frame;
        QRect target, area;
        QPoint want;
    };
    const Case cases[] = {
        {{902, 705}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {189, 159}},
        {{902, 705}, {0, 30, 1280, 994}, {0, 30, 1280, 994}, {189, 174}},     // a panel on top
        {{902, 705}, {0, 0, 800, 600}, {0, 0, 800, 600}, {0, 0}},             // larger than the screen
        {{388, 342}, {189, 159, 902, 705}, {0, 0, 1280, 1024}, {446, 340}},   // over a window
        {{388, 342}, {1000, 800, 902, 705}, {0, 0, 1280, 1024}, {892, 682}},  // kept on the screen
    };
    for (const Case& c : cases) EXPECT_EQ(centredIn(c.frame, c.target, c.area), c.want);
}

TEST(WindowPlacement, AWindowIsMovedAsLittleAsKeepsItOnTheScreen) {
    const QRect screen(0, 30, 1600, 1170);
    const struct {
        QRect frame;
        QPoint want;
    } cases[] = {
        {{350, 272, 900, 700}, {350, 272}},   // inside already: stays
        {{350, 272, 1254, 700}, {346, 272}},  // a panel took it past the right edge
        {{-40, 10, 900, 700}, {0, 30}},       // past the left and the top
        {{700, 900, 900, 700}, {700, 500}},   // past the bottom
        {{200, 100, 1700, 700}, {0, 100}},    // wider than the screen: its left edge shows
    };
    for (const auto& c : cases) EXPECT_EQ(keptInside(c.frame, screen), c.want) << c.frame.x();
}

}  // namespace
}  // namespace zpeek::test
