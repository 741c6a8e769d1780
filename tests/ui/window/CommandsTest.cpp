/*
 * Drives the File, Edit and Settings menu commands of a running app and checks what reaches the
 * window, the viewer's state, the clipboard and the printer. A test queues its answers on the fake
 * dialog first, then triggers the menu item, since a dialog with nothing queued counts as
 * cancelled. Print takes its printer from the factory in app->printer, so tests swap that for a
 * PDF writer, a recorder or one that throws. The PDF tests read the result back with the external
 * programs pdftotext and pdfinfo, which must be installed.
 */
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "QtCommonDialog.h"
#include "QtPagePrinter.h"
#include "UiFixture.h"
#include "ZScrollBar.h"

namespace zpeek::test {
namespace {

using Commands = AppTest;

const char* kOpenError = "OpenFile Error encountered while trying to open file, please retry.";

// --- File menu -----------------------------------------------------------------------------------

TEST_F(Commands, OpenShowsTheFilterAndOpensTheChosenFile) {
    const std::string path = makeFile("chosen.bin", "chosen!");
    dialog->files.push_back(path);
    app->window().fileItem(0)->trigger();
    ASSERT_EQ(dialog->filtersShown.size(), 1u);
    EXPECT_EQ(dialog->filtersShown[0],
              "All Files (*.*)|*|Text Files (*.txt)|*.txt|Batch Files (*.bat)|*.bat#1");
    EXPECT_EQ(app->viewer().state().CurrentFile, path);
    EXPECT_EQ(row(1)->text().left(7), "chosen!");
    // The file just opened takes the first recent entry, item 3; older ones follow from item 4.
    EXPECT_EQ(app->window().fileItem(3)->text().toStdString(), path);
}

TEST_F(Commands, CancellingOpenChangesNothing) {
    app->fileCommands().openPath(makeFile("a", "first file"));
    const QString caption = app->window().windowTitle();
    app->window().fileItem(0)->trigger();  // the fake dialog has no file: cancel
    EXPECT_EQ(app->window().windowTitle(), caption);
    EXPECT_EQ(row(1)->text().left(10), "first file");
    EXPECT_TRUE(modals.seen.empty());
}

TEST_F(Commands, ARecentEntryWhoseFileIsGoneGivesOneMessageAndKeepsThePage) {
    const std::string gone = makeFile("gone", "soon deleted");
    app->fileCommands().openPath(gone);
    const std::string kept = makeFile("kept", "still shown");
    app->fileCommands().openPath(kept);
    QFile::remove(QString::fromStdString(gone));
    // Opening kept after gone pushed gone down from item 3 to item 4. The file is removed only
    // now, because it had to open once to be listed at all.
    ASSERT_EQ(app->window().fileItem(4)->text().toStdString(), gone);
    app->window().fileItem(4)->trigger();
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(modals.seen[0].text, kOpenError);
    EXPECT_EQ(modals.seen[0].title, "Text Editor");
    EXPECT_EQ(row(1)->text().left(11), "still shown");
    EXPECT_EQ(app->window().windowTitle().toStdString(), "Zpeek V2007 - " + kept);
    // CurrentFile holds the name last asked for, even when the open failed, so here it differs
    // from the file in the caption and on the page.
    EXPECT_EQ(app->viewer().state().CurrentFile, gone);
}

TEST_F(Commands, ARecentEntryWithItsDesignCaptionOpensThatNameHere) {
    app->window().fileItem(5)->trigger();  // "Recent File 3" in the current folder: no such file
    ASSERT_EQ(modals.seen.size(), 1u);
    EXPECT_EQ(app->viewer().state().CurrentFile, "Recent File 3");
}

// Needs no app: the filter string alone is turned into the dialog's name filters, one for each
// pair of caption and pattern.
TEST(OpenFilter, AllFilesListsNamesWithoutADot) {
    const QStringList filters = QtCommonDialog::nameFilters(FileCommands::kOpenFilter);
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith("All Files (*.*)"));
    // A file dialog takes the patterns from the last parentheses of a filter.
    const auto patterns = [](const QString& f) {
        // The $ ties the match to the closing parentheses. Without it the "(*.*)" inside the first
        // caption would be found instead, and that pattern wants a dot, so README would not match.
        const auto m = QRegularExpression("\\(([^()]*)\\)$").match(f);
        return m.captured(1).split(' ', Qt::SkipEmptyParts);
    };
    EXPECT_TRUE(QDir::match(patterns(filters[0]), "README"));
    EXPECT_TRUE(QDir::match(patterns(filters[0]), "disk.img"));
    EXPECT_FALSE(QDir::match(patterns(filters[1]), "README"));
    EXPECT_TRUE(QDir::match(patterns(filters[2]), "run.bat"));
}

// --- Print -----------------------------------------------------------------------------------

// The lines pdftotext reads back from the PDF, less the blank ones, which it cannot tell apart from
// the gaps between lines.
std::vector<QString> printedLines(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and so cannot stand in
    // a function that returns the lines. The wait also fails if pdftotext cannot be started.
    EXPECT_TRUE(p.waitForFinished(20000));
    std::vector<QString> lines;
    // Trimming drops the indentation that -layout adds, and the form feed that ends a page, which
    // would otherwise count as a line. Expected lines must go through nonBlank to compare equal.
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (!l.trimmed().isEmpty()) lines.push_back(l.trimmed());
    return lines;
}

// Records what Print sends, with the bold state of each line.
struct PrintLog {
    std::vector<QString> lines;
    std::vector<bool> bold;
    QString font;
    std::vector<std::string> ends;
};

// Print receives the printer as a unique_ptr and owns it, so the record lives outside in a
// PrintLog that must outlast the printer. Bold is a state that holds until the next setBold;
// printLine stores it beside the text, which keeps lines and bold the same length.
class RecordingPrinter : public PagePrinter {
public:
    explicit RecordingPrinter(PrintLog& log) : m_log(log) {}
    void setFontName(const QString& name) override { m_log.font = name; }
    void setBold(bool bold) override { m_bold = bold; }
    void printLine(const QString& text) override {
        m_log.lines.push_back(text);
        m_log.bold.push_back(m_bold);
    }
    void newPage() override { m_log.ends.push_back("newPage"); }
    void endDoc() override { m_log.ends.push_back("endDoc"); }

private:
    PrintLog& m_log;
    bool m_bold = false;
};

class Printing : public AppTest {
protected:
    Printing() {
        pdf = dir.filePath("page.pdf");
        // The factory runs when a page is printed and reads pdf then; a test may replace it before
        // triggering Print.
        app->printer = [this] { return std::make_unique<QtPagePrinter>(pdf); };
    }
    // What the page's printout must hold, line by line.
    std::vector<QString> expectedLines(const QString& offset) {
        const QString ruler = QString("1234567890").repeated(10);
        std::vector<QString> lines = {app->window().windowTitle(), ruler};
        // Each of the 8 groups is a blank line and three rows, so group 3 gives rows 7 to 9. With
        // the title and ruler before and four lines after, that makes 2 + 8 * 4 + 4 = 38 lines.
        for (int g = 1; g <= 8; ++g) {
            lines.push_back(" ");
            for (int line = 3 * g - 2; line <= 3 * g; ++line) lines.push_back(row(line)->text());
        }
        for (const QString& tail : {QString(" "), ruler, "Byte Offset: " + offset, QString(" ")})
            lines.push_back(tail);
        return lines;
    }
    // Opens a file of letters from first on, with "MARKER" at byte 1501, and searches for it.
    void showMarkerPage(int size, char first) {
        std::string data;
        for (int i = 0; i < size; ++i) data += static_cast<char>(first + i % 26);
        // Offset 1500 is byte 1501 counted from one. The size must be at least 1500, or replace
        // throws; alphabet runs alone never spell MARKER, so the search has one match.
        data.replace(1500, 6, "MARKER");
        app->fileCommands().openPath(makeFile("print.bin", data));
        setLocate("MARKER");
        action("mnuAscii")->trigger();
    }
    static std::vector<QString> nonBlank(const std::vector<QString>& lines) {
        std::vector<QString> out;
        for (const QString& l : lines)
            if (!l.trimmed().isEmpty()) out.push_back(l.trimmed());
        return out;
    }
    QString pdf;
};

TEST_F(Printing, ThirtyEightLinesInOrderWithTheTitleAndOffsetInBold) {
    showMarkerPage(5000, 'A');
    PrintLog log;
    app->printer = [&] { return std::make_unique<RecordingPrinter>(log); };
    app->window().fileItem(1)->trigger();
    EXPECT_EQ(log.lines, expectedLines("2,198"));
    EXPECT_EQ(log.font, "Courier New");
    // Index 0 is the title, 36 the byte offset and 37 the closing blank line; both rulers, at 1
    // and 35, stay plain.
    for (std::size_t i = 0; i < log.lines.size(); ++i) EXPECT_EQ(log.bold[i], i == 0 || i >= 36) << i;
    EXPECT_EQ(log.ends, (std::vector<std::string>{"newPage", "endDoc"}));
}

TEST_F(Printing, TheStartPageReachesThePdf) {
    // No file has been opened, so the offset box still holds its starting text, "Bytes Offset",
    // which is printed after the "Byte Offset: " prefix.
    app->window().fileItem(1)->trigger();
    EXPECT_EQ(app->window().status(), "The page was printed to " + pdf);
    const auto lines = printedLines(pdf);
    EXPECT_EQ(lines, nonBlank(expectedLines("Bytes Offset")));
    EXPECT_EQ(lines.back(), "Byte Offset: Bytes Offset");
}

TEST_F(Printing, AHighlightedPageReachesThePdfOnOneSheet) {
    showMarkerPage(2000, 'a');
    app->window().fileItem(1)->trigger();
    // With only 2000 bytes the marker's page reaches the end of the file, so the offset box reads
    // EOF instead of a number.
    EXPECT_EQ(printedLines(pdf), nonBlank(expectedLines("EOF")));
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    // The newline after the 1 keeps counts such as 10 or 12 from passing.
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
}

TEST_F(Commands, NoPrinterEndsPrintWithoutAMessageButTheStatusBarSaysWhy) {
    // The exception's text must end up in the status bar, and neither a message box nor the end of
    // the program may follow.
    app->printer = []() -> std::unique_ptr<PagePrinter> { throw std::runtime_error("no default printer"); };
    app->window().fileItem(1)->trigger();
    EXPECT_TRUE(modals.seen.empty());
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(app->window().status(), "The page was not printed: no default printer");
}

// --- Edit --------------------------------------------------------------------------------------

TEST_F(Commands, CopyTakesTheHighlightedRow) {
    std::string data(3000, 'z');
    data.replace(250, 3, "key");
    app->fileCommands().openPath(makeFile("c", data));
    setLocate("key");
    action("mnuAscii")->trigger();
    QApplication::clipboard()->setText("old");
    app->window().editItem(0)->trigger();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied.size(), 100);
    // Byte 250 lies in the third hundred, whose text row is 3 * 3 - 2 = 7. The whole row of 100
    // characters is copied, not just the three that matched.
    EXPECT_EQ(copied, row(7)->text());
}

TEST_F(Commands, CopyWithAScrollBarFocusedLeavesTheClipboardEmpty) {
    QApplication::clipboard()->setText("old");
    app->window().bar(Bar::Bytes)->setFocus();
    app->window().editItem(0)->trigger();
    // With no text in focus the copy still empties the clipboard, so "old" must not survive.
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
}

TEST_F(Commands, CopyTakesPartOfLocateAndPasteReplacesIt) {
    auto* locate = qobject_cast<QLineEdit*>(app->window().element(Element::Locate));
    locate->setFocus();
    // Picks characters 7 to 11 of the text Locate starts with.
    locate->setSelection(7, 5);
    app->window().editItem(0)->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Ascii");
    QApplication::clipboard()->setText(QString::fromUtf8("☺MZ"));
    app->window().editItem(1)->trigger();
    // Paste replaces all of Locate, not only the five selected characters.
    EXPECT_EQ(locate->text(), QString::fromUtf8("☺MZ"));
    // The smiley is the code page 437 picture of byte 1, and the label gives that byte back. The
    // escape ends at 01 because M is no hex digit.
    EXPECT_EQ(label(Element::Locate), "\x01MZ");
}

// --- Settings ----------------------------------------------------------------------------------

TEST_F(Commands, FontGoesToTheRowsAndRulersOnly) {
    const QFont locateBefore = app->window().element(Element::Locate)->font();
    const QFont areaBefore = app->window().findChild<QLabel*>("HexArea")->font();
    dialog->fonts.push_back({"DejaVu Serif", 14});
    app->window().action("mnuFontSizesItem")->trigger();
    for (int line = 1; line <= 24; ++line) {
        EXPECT_EQ(row(line)->font().family(), "DejaVu Serif");
        EXPECT_EQ(row(line)->font().pointSizeF(), 14);
    }
    for (Element e : {Element::HexHeader, Element::hexFooter})
        EXPECT_EQ(app->window().element(e)->font().family(), "DejaVu Serif");
    EXPECT_EQ(app->window().element(Element::Locate)->font(), locateBefore);
    EXPECT_EQ(app->window().findChild<QLabel*>("HexArea")->font(), areaBefore);
    EXPECT_EQ(dialog->Flags, 1);
    EXPECT_TRUE(dialog->CancelError);
}

TEST_F(Commands, ColoursGoToTheBottomBoxesAndTheDigitRowsOnly) {
    const Rgb teal{0, 128, 128}, gold{200, 160, 0};
    dialog->colors = {teal, gold};
    app->window().action("mnuBackColorItem")->trigger();
    app->window().action("mnuForeColorItem")->trigger();
    // The second dialog opens on teal, the colour picked in the first, and not on the text colour
    // in use.
    EXPECT_EQ(dialog->colorShownOn, (std::vector<Rgb>{Rgb{0, 0, 0}, teal}));
    for (Element e : {Element::ByteOffset, Element::LOFile, Element::Locate}) {
        EXPECT_EQ(app->window().backColor(e), teal);
        EXPECT_EQ(app->window().foreColor(e), gold);
    }
    for (int line = 1; line <= 24; ++line) {
        SCOPED_TRACE(line);
        // Rows 1, 4, 7 and so on hold the text and keep white on black; the two rows under each
        // are the digits and take the new colours.
        const bool digits = line % 3 != 1;
        EXPECT_EQ(app->window().backColor(hexLine(line)), (digits ? teal : Rgb{0, 0, 0}));
        EXPECT_EQ(app->window().foreColor(hexLine(line)), (digits ? gold : Rgb{255, 255, 255}));
    }
    EXPECT_EQ(app->window().foreColor(Element::HexHeader), (Rgb{255, 0, 0}));
}

TEST_F(Commands, CancelledSettingsDialogsChangeNothing) {
    const QFont before = row(1)->font();
    // Nothing is queued for any of the three dialogs, so each one is cancelled and the starting
    // colours must remain.
    app->window().action("mnuFontSizesItem")->trigger();
    app->window().action("mnuBackColorItem")->trigger();
    app->window().action("mnuForeColorItem")->trigger();
    EXPECT_EQ(row(1)->font(), before);
    EXPECT_EQ(app->window().backColor(Element::LOFile), (Rgb{0, 0, 0}));
    EXPECT_EQ(app->window().foreColor(hexLine(2)), (Rgb{0, 255, 0}));
}

}  // namespace
}  // namespace zpeek::test
