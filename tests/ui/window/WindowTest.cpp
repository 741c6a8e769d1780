/*
 * Holds the main window to fixed tables: where each listed element sits and its colours, the start
 * texts, the tab order, and the menu tree with its shortcuts and access letters. The window tests
 * share the fixture's app and find widgets by object name or through its helpers, so renaming a
 * widget breaks them. Geometry is compared in pixels of the central widget, while the expected
 * numbers are kept in twips. The two Cp437 tests need no window and check the conversion between
 * bytes and the characters shown for them.
 */
#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <set>

#include "Cp437.h"
#include "UiFixture.h"
#include "ZScrollBar.h"

namespace zpeek::test {
namespace {

// One expected element. Positions are relative to the widget's parent, at 15 twips to a pixel.
struct Placement {
    const char* name;
    int left, top, width, height;  // twips
    QColor back, fore;             // invalid: not checked
};

using WindowLayout = AppTest;

TEST_F(WindowLayout, ElementsSitWhereTheTwipsPutThem) {
    const QColor black(0, 0, 0), white(255, 255, 255), red(255, 0, 0), green(0, 255, 0), none;
    const Placement table[] = {
        {"HexArea", 600, 120, 12612, 252, QColor(0, 0, 255), white},
        {"HexHeader", 600, 480, 12612, 276, black, red},
        {"hexLine1", 600, 840, 12612, 270, black, white},
        {"hexLine2", 600, 1080, 12612, 270, black, green},
        {"hexLine6", 600, 2160, 12612, 270, black, green},
        {"hexLine22", 600, 6720, 12612, 270, black, white},
        {"hexLine24", 600, 7200, 12612, 270, black, green},
        {"hexFooter", 600, 7560, 12612, 276, black, red},
        {"Bytes", 600, 8040, 12612, 255, none, none},
        {"Blobs", 120, 120, 255, 8172, none, none},
        {"ByteOffset", 600, 8400, 3852, 252, black, red},
        {"LOFile", 9240, 8400, 3972, 252, black, red},
        {"Locate", 600, 8760, 12612, 375, black, QColor(128, 128, 255)},
    };
    for (const Placement& p : table) {
        SCOPED_TRACE(p.name);
        auto* w = app->window().findChild<QWidget*>(p.name);
        ASSERT_NE(w, nullptr);
        // Each number is rounded by itself, so a width does not depend on where the left edge
        // fell: 600 / 15 = 40 for the left, 12612 / 15 = 840.8, hence 841 for the width.
        EXPECT_EQ(w->geometry(), QRect(qRound(p.left / 15.0), qRound(p.top / 15.0), qRound(p.width / 15.0),
                                       qRound(p.height / 15.0)));
        // The bars carry no colours in the table, so only their geometry is compared.
        if (!p.back.isValid()) continue;
        // A line edit paints its field with Base and Text, a label with Window and WindowText;
        // asking for the wrong role would compare a colour that is not on show.
        const bool edit = qobject_cast<QLineEdit*>(w);
        EXPECT_EQ(w->palette().color(edit ? QPalette::Base : QPalette::Window), p.back);
        EXPECT_EQ(w->palette().color(edit ? QPalette::Text : QPalette::WindowText), p.fore);
    }
    // Larger than the elements need: the widest end at 40 + 841 = 881 and Locate ends at 584 + 25
    // = 609, which leaves a margin on the right and below.
    EXPECT_EQ(app->window().centralWidget()->size(), QSize(900, 633));
}

TEST_F(WindowLayout, StartsWithTheDesignTexts) {
    const QString ruler = QString("1234567890").repeated(10);
    EXPECT_EQ(app->window().windowTitle(), "Zpeek V2007");
    EXPECT_EQ(app->window().findChild<QLabel*>("HexHeader")->text(), ruler);
    EXPECT_EQ(app->window().findChild<QLabel*>("hexFooter")->text(), ruler);
    EXPECT_EQ(label(Element::ByteOffset), "Bytes Offset");
    EXPECT_EQ(label(Element::LOFile), "Length In Bytes");
    EXPECT_EQ(label(Element::Locate), "Hex or Ascii Value To Locate");
    EXPECT_EQ(app->window().findChild<QLabel*>("HexArea")->text(), "HEXADECIMAL FILE DISPLAY");
    EXPECT_TRUE(row(1)->isReadOnly());
    // Read-only rows must still take the focus by Tab and by click; the tab order test below
    // counts on it.
    EXPECT_EQ(row(1)->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(app->window().windowIcon().isNull());
    for (Bar b : {Bar::Blobs, Bar::Bytes}) {
        EXPECT_EQ(app->window().barMin(b), 0);
        EXPECT_EQ(app->window().barMax(b), 32767);
        // The bars start at 1, one above their minimum.
        EXPECT_EQ(app->window().barValue(b), 1);
    }
    EXPECT_EQ(app->window().bar(Bar::Blobs)->pageStep(), 4);
}

TEST_F(WindowLayout, GrabShowsTheBandsWhereTheLayoutPutsThem) {
    // Grabbing the central widget leaves the menu bar out, so pixels here are twips / 15 with no
    // offset.
    const QImage shot = app->window().centralWidget()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(450, 10)), QColor(0, 0, 255));  // inside the title band, off its text
    // The first row begins at x 40 and y 840 / 15 = 56 and is 18 high, so this point is inside it.
    EXPECT_EQ(QColor(shot.pixel(45, 60)), QColor(0, 0, 0));     // the left edge of the first row
    // Blobs begins at x 120 / 15 = 8, so x 5 is to the left of it.
    EXPECT_EQ(QColor(shot.pixel(5, 300)).red(), QColor(shot.pixel(5, 300)).green());  // white margin
    int redInRuler = 0;
    // The ruler covers x 40 to 880 and y 32 to 49; the scan stays inside that, so no other red
    // element is counted.
    for (int x = 40; x < 880; ++x)
        for (int y = 33; y < 49; ++y) {
            const QColor c(shot.pixel(x, y));
            // The limits are loose because smoothed digit edges mix red with the black behind
            // them.
            redInRuler += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    EXPECT_GT(redInRuler, 200);  // the ruler's digits are drawn in red
}

TEST_F(WindowLayout, ResizingMovesNothing) {
    QWidget* rows = row(1);
    // Mapped to the window and not to the parent, so a shift of the central widget would show as
    // well.
    const QPoint before = rows->mapTo(&app->window(), QPoint(0, 0));
    app->window().resize(1400, 1000);
    QApplication::processEvents();
    EXPECT_EQ(rows->mapTo(&app->window(), QPoint(0, 0)), before);
    // The row keeps its 12612 by 270 twips, neither stretched by the larger window nor moved.
    EXPECT_EQ(rows->size(), QSize(841, 18));
    app->window().resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(rows->mapTo(&app->window(), QPoint(0, 0)), before);
}

TEST_F(WindowLayout, TabOrderFollowsTheElementsOrder) {
    const char* order[] = {"hexLine9",  "hexLine13", "hexLine14", "hexLine15", "Blobs",    "hexLine10",
                           "hexLine11", "hexLine12", "Bytes",     "Locate",    "hexLine16"};
    QWidget* w = app->window().findChild<QWidget*>(order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        // The focus chain links widgets that take no focus too, such as labels, so those are
        // stepped over. Any other widget between two names fails the test, since nothing else is
        // skipped.
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus) w = w->nextInFocusChain();
        EXPECT_EQ(w->objectName(), order[i]);
    }
}

struct MenuItem {
    const char* menu;
    const char* caption;
    const char* shortcut;
};

// Order counts as much as wording: the menus are walked from left to right and top to bottom, and
// a separator is a row with an empty caption and shortcut.
TEST_F(WindowLayout, MenuTreeHasItsCaptionsAndShortcuts) {
    const MenuItem items[] = {
        {"&File", "&Open...", "Ctrl+O"},
        {"&File", "P&rint", "Ctrl+R"},
        {"&File", "", ""},
        {"&File", "Recent File 1", ""},
        {"&File", "Recent File 2", ""},
        {"&File", "Recent File 3", ""},
        {"&File", "", ""},
        {"&File", "E&xit", "Ctrl+Q"},
        {"&File", "", ""},
        {"&File", "Save &Selection As...", "Ctrl+Shift+S"},
        {"&File", "Co&mpare With...", "Ctrl+Shift+O"},
        {"&Edit", "C&opy", "Ctrl+C"},
        {"&Edit", "&Paste", "Ctrl+P"},
        {"&Edit", "", ""},
        {"&Edit", "Copy &As", ""},
        {"&Edit", "C&hecksums", "Ctrl+Shift+K"},
        {"&Edit", "S&tatistics", "Ctrl+Shift+T"},
        {"&Edit", "Str&ings", "Ctrl+Shift+N"},
        {"&Edit", "Str&ucture", "Ctrl+Shift+U"},
        {"&Edit", "I&dentify Selection", "Ctrl+Shift+Y"},
        {"&Locate", "&Ascii", ""},
        {"&Locate", "&Hex", ""},
        {"&Locate", "&Next", "F3"},
        {"&Locate", "&Stop", ""},
        {"&Locate", "", ""},
        {"&Locate", "&Go To...", "Ctrl+G"},
        {"&Locate", "&Previous", "Shift+F3"},
        {"&Locate", "&Find...", "Ctrl+Alt+F"},
        {"&Locate", "Find A&ll", "Ctrl+Shift+F"},
        {"&Locate", "Select &Range...", "Ctrl+Shift+G"},
        {"&Locate", "Scan for Embedded Files", "Ctrl+Shift+E"},
        {"&Locate", "", ""},
        {"&Locate", "&Bookmark...", "Ctrl+B"},
        {"&Locate", "Next Book&mark", "F2"},
        {"&Locate", "Previous Bookmar&k", "Shift+F2"},
        {"&Locate", "", ""},
        {"&Locate", "Next &Difference", "F6"},
        {"&Locate", "Previous Differen&ce", "Shift+F6"},
        {"&Locate", "Differences L&ist", "Ctrl+Shift+D"},
        {"&Locate", "Compare &Offset...", "Ctrl+Shift+J"},
        {"&Locate", "Shif&t Other Back", "Alt+Left"},
        {"&Locate", "Shift Other For&ward", "Alt+Right"},
        {"&Locate", "R&ealign Here", "F7"},
        {"&Settings", "Fon&t", ""},
        {"&Settings", "&BackColor", ""},
        {"&Settings", "&ForeColor", ""},
        {"&Settings", "", ""},
        {"&Settings", "Data &Inspector", "Ctrl+I"},
        {"&Settings", "Overview &Map", "Ctrl+M"},
        {"&Settings", "Bookmarks &List", "Ctrl+Shift+B"},
        {"&Help", "&About...", ""},
        {"&Help", "&Zpeek Help", "F1"},
    };
    std::vector<MenuItem> found;
    // Three strings for each item, in the order menu, caption, shortcut, so item i starts at 3 *
    // i.
    std::vector<std::string> keep;
    for (QAction* top : app->window().menuBar()->actions())
        for (QAction* a : top->menu()->actions()) {
            keep.push_back(top->text().toStdString());
            keep.push_back(a->isSeparator() ? "" : a->text().toStdString());
            keep.push_back(a->shortcut().toString().toStdString());
        }
    // Has to stop the test when it fails, because the loop below indexes keep by the length of the
    // table.
    ASSERT_EQ(keep.size(), 3 * std::size(items));
    for (std::size_t i = 0; i < std::size(items); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keep[3 * i], items[i].menu);
        EXPECT_EQ(keep[3 * i + 1], items[i].caption);
        EXPECT_EQ(keep[3 * i + 2], items[i].shortcut);
    }
}

// The access letter of each item is its own within its menu, so that Alt+L, A runs Ascii at once, and
// no control of the added panels takes a menu's Alt key.
TEST_F(WindowLayout, AccessLettersNeverCollide) {
    // Gives the lower-case letter after the first ampersand, r for "P&rint", or a null character
    // when the caption has none.
    auto letter = [](const QString& caption) {
        const int amp = caption.indexOf('&');
        return amp < 0 ? QChar() : caption.at(amp + 1).toLower();
    };
    std::set<QChar> bar;
    for (QAction* top : app->window().menuBar()->actions()) {
        EXPECT_TRUE(bar.insert(letter(top->text())).second) << top->text().toStdString();
        // A new set for each menu: "&Ascii" and "&About" may both use a, since they are in
        // different menus.
        std::set<QChar> items;
        for (QAction* a : top->menu()->actions()) {
            const QChar l = letter(a->text());
            if (!l.isNull()) {
                EXPECT_TRUE(items.insert(l).second) << a->text().toStdString();
            }
        }
    }
    // Runs after the menus because bar must hold every title's letter by now. Buttons are compared
    // with those letters only, not with each other.
    for (QAbstractButton* b : app->window().findChildren<QAbstractButton*>()) {
        const QChar l = letter(b->text());
        if (!l.isNull()) {
            EXPECT_FALSE(bar.count(l)) << b->text().toStdString();
        }
    }
}

TEST(Cp437, EveryByteRoundTripsAndShowsItsGlyph) {
    std::string all;
    // Byte b lands at index b - 1, which is why 'A', byte 65, is looked up at 64 below. Zero is
    // left out; it is what a character outside the set turns into.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    const QString shown = cp437ToUnicode(all);
    EXPECT_EQ(unicodeToCp437(shown), all);
    EXPECT_EQ(shown[0], QChar(0x263A));    // 1: white smiling face
    EXPECT_EQ(shown[126], QChar(0x2302));  // 127: house
    EXPECT_EQ(shown[128], QChar(0x00FC));  // 129: u with diaeresis
    EXPECT_EQ(shown[218], QChar(0x2588));  // 219: full block
    EXPECT_EQ(shown[254], QChar(0x00A0));  // 255: no-break space
    EXPECT_EQ(shown.mid(64, 3), "ABC");
    // The length is given because the expected text ends in a zero byte, which a plain literal
    // would lose.
    EXPECT_EQ(unicodeToCp437(QString::fromUtf8("a\tb€")), std::string("a\tb\0", 4));  // € is not in the set
}

TEST(Cp437, ThousandsSeparatorsBecomeOneByteOfTheRows) {
    EXPECT_EQ(cp437Separator(","), ",");
    EXPECT_EQ(cp437Separator("."), ".");
    EXPECT_EQ(cp437Separator(QString(QChar(0x00A0))), "\xff");  // no-break space is in the set
    // A separator with no byte in the set falls back to a plain space, so the result is still one
    // byte wide.
    EXPECT_EQ(cp437Separator(QString(QChar(0x202F))), " ");     // narrow no-break space is not
    EXPECT_EQ(cp437Separator(QLocale(QLocale::German).groupSeparator()), ".");
}

}  // namespace
}  // namespace zpeek::test
