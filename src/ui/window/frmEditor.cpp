#include "frmEditor.h"

#include <QApplication>
#include <QDockWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "Cp437.h"
#include "RowMark.h"
#include "Twips.h"
#include "ViewerFonts.h"
#include "ViewerState.h"
#include "WholeScrollArea.h"
#include "WindowPlacement.h"
#include "ZScrollBar.h"

namespace zpeek {
namespace {

// The digits 1 to 9 and 0, ten times over: a hundred columns, shown above and below the rows.
const QString kRuler = QString("1234567890").repeated(10);
const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);

QFont terminal9(bool bold = false) {
    return viewerFont("Terminal", 9, bold);
}

// A text box paints its text on Base, a label on Window.
QPalette::ColorRole backRole(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) ? QPalette::Base : QPalette::Window;
}
QPalette::ColorRole foreRole(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) ? QPalette::Text : QPalette::WindowText;
}

// Sets both colours at once, so a caller that changes one must pass the other as it stands. A
// label paints no background of its own, hence the automatic fill.
void colour(QWidget* w, QColor back, QColor fore) {
    QPalette p = w->palette();
    p.setColor(backRole(w), back);
    p.setColor(foreRole(w), fore);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

Rgb toRgb(QColor c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

QLabel* label(QWidget* parent, const char* name, QRect r, const QString& text, QColor back, QColor fore,
              bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    // Otherwise Qt guesses the format, and text that looks like markup would be rendered instead
    // of shown as it is.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(terminal9(bold));
    colour(l, back, fore);
    return l;
}

// The range is only a starting one, until setBarMax gives the bar its real end. largeStep is what
// a click beside the thumb moves.
ZScrollBar* scrollBar(QWidget* parent, const char* name, Qt::Orientation o, QRect r, int largeStep) {
    auto* bar = new ZScrollBar(o, parent);
    bar->setObjectName(name);
    bar->setGeometry(r);
    bar->setRange(0, 32767);
    bar->setSingleStep(1);
    bar->setPageStep(largeStep);
    bar->setValue(1);
    return bar;
}

QIcon zpeekIcon() {
    QIcon icon;
    icon.addFile(":/icons/zpeek-48.png");
    icon.addFile(":/icons/zpeek-256.png");
    return icon;
}

}  // namespace

frmEditor::frmEditor(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmEditor");
    setWindowTitle(QString::fromStdString(m_caption));
    setWindowIcon(zpeekIcon());
    setAcceptDrops(true);
    // White also around the client area when the window is made larger.
    QPalette white = palette();
    white.setColor(QPalette::Window, kWhite);
    setPalette(white);
    setAutoFillBackground(true);
    // The palette is set before this, because the scroll area around the client takes its white
    // from the window.
    buildLayout();
    buildMenus();
    // Below the client area, which keeps its place and size; the window grows by the bar's height.
    m_status = new QLabel(this);
    m_status->setObjectName("StatusText");
    m_length = new QLabel(this);
    m_length->setObjectName("StatusLength");
    m_type = new QLabel(this);
    m_type->setObjectName("StatusType");
    // The stretch gives the message all the width that the type and the length, kept at the right,
    // leave free.
    statusBar()->addWidget(m_status, 1);
    statusBar()->addPermanentWidget(m_type);
    statusBar()->addPermanentWidget(m_length);
    statusBar()->setSizeGripEnabled(false);
}

void frmEditor::setStatus(const QString& text) {
    m_status->setText(text);
}
void frmEditor::setLengthStatus(const QString& text) {
    m_length->setText(text);
}
QString frmEditor::status() const {
    return m_status->text();
}
QString frmEditor::lengthStatus() const {
    return m_length->text();
}
void frmEditor::setTypeStatus(const QString& words) {
    // Its first words stand beside the length; all of them in the tooltip.
    constexpr int kShown = 48;
    // A text of 60 characters shows its first 47, less any space at the ends, and the ellipsis, so
    // at most 48 in all. One of exactly 48 stays whole.
    m_type->setText(words.size() > kShown ? words.left(kShown - 1).trimmed() + "…" : words);
    m_type->setToolTip(words);
}
// Read from the tooltip because the label itself may hold the shortened words.
QString frmEditor::typeStatus() const {
    return m_type->toolTip();
}

// An index outside the page is ignored, leaving focus and selection as they were.
void frmEditor::selectByte(int index) {
    if (index < 0 || index >= kPageSize) return;
    // In the kind of row the user was in (characters, high or low digits); the character row at first.
    int kind = 0;
    for (int line = 1; line <= 3 * kGroups; ++line)
        if (row(line)->hasFocus()) kind = (line - 1) % 3;
    // For byte 5 of group 2 with the user in a high digits row (kind 1), this is row 3 * 2 + 1 + 1
    // = 8, and column 5 is selected in it.
    QLineEdit* r = row(3 * (index / kGroupSize) + 1 + kind);
    // The focus moves first and the selection is set last, so nothing done on the change of focus
    // can alter it.
    r->setFocus(Qt::OtherFocusReason);
    r->setSelection(index % kGroupSize, 1);
}

int frmEditor::columnAt(QLineEdit* r, QPoint pos) const {
    // The nearest character boundary half a character to either side: the column when they are the
    // two edges of one character, none when the point lies before or after the text.
    const int half = std::max(1, QFontMetrics(r->font()).horizontalAdvance('0') / 2);
    // With characters 8 pixels wide and the text starting at x = 20, a point at 46 probes 42 and
    // 50, nearest to boundaries 3 and 4, so the column is 3. A point at 10 probes 6 and 14, both
    // nearest to boundary 0, so there is none.
    const int left = r->cursorPositionAt(pos - QPoint(half, 0));
    const int right = r->cursorPositionAt(pos + QPoint(half, 0));
    return right == left + 1 && left < kGroupSize ? left : -1;
}

// Changes the range tint of this group alone: a range over several groups takes one call for each,
// and a count of 0 clears the group. A group outside the page is ignored.
void frmEditor::markRange(int group, int first, int count) {
    if (group < 0 || group >= kGroups) return;
    for (int line = 3 * group + 1; line <= 3 * group + 3; ++line)
        m_marks[static_cast<std::size_t>(line)]->mark(first, count);
}

// One span tells all here, since markRange never gives a row more than one.
std::pair<int, int> frmEditor::rangeMark(int line) const {
    const RowMark* m = m_marks.at(static_cast<std::size_t>(line));
    return {m->first(), m->count()};
}

// The vector has one entry per byte of the page, in page order. Each call replaces the marks of
// every row, so an empty vector clears them; markMatches and markFields work the same way on their
// own layers.
void frmEditor::markDifferences(const std::vector<bool>& differ) {
    markBytes(m_differences, differ);
}

std::vector<std::pair<int, int>> frmEditor::differenceMarks(int line) const {
    return m_differences.at(static_cast<std::size_t>(line))->spans();
}

void frmEditor::markMatches(const std::vector<bool>& matched) {
    markBytes(m_matches, matched);
}

std::vector<std::pair<int, int>> frmEditor::matchMarks(int line) const {
    return m_matches.at(static_cast<std::size_t>(line))->spans();
}

void frmEditor::markFields(const std::vector<bool>& tinted) {
    markBytes(m_fields, tinted);
}

std::vector<std::pair<int, int>> frmEditor::fieldMarks(int line) const {
    return m_fields.at(static_cast<std::size_t>(line))->spans();
}

// Turns flags per byte into spans of columns, group by group. Bytes beyond the end of the vector
// count as unmarked. Spans start afresh in each group, so a run that crosses from one group to the
// next becomes two.
void frmEditor::markBytes(const std::array<RowMark*, 25>& marks, const std::vector<bool>& on) {
    for (int g = 0; g < kGroups; ++g) {
        RowMark::Spans spans;
        for (int c = 0; c < kGroupSize; ++c) {
            const auto i = static_cast<std::size_t>(g * kGroupSize + c);
            if (i >= on.size() || !on[i]) continue;
            // A byte right after the last span extends it: columns 3, 4, 5 and 9 give the spans
            // {3, 3} and {9, 1}.
            if (!spans.empty() && spans.back().first + spans.back().second == c)
                ++spans.back().second;
            else
                spans.emplace_back(c, 1);
        }
        for (int line = 3 * g + 1; line <= 3 * g + 3; ++line)
            marks[static_cast<std::size_t>(line)]->mark(spans);
    }
}

// y is in the client's coordinates, as the rows' geometry is. Inside a group the distance is 0; in
// a gap or beyond the rows the nearer group wins, and the upper one on a tie. As laid out, group 0
// ends at 105 and group 1 starts at 112, so 108 gives group 0 and 109 gives group 1.
int frmEditor::groupNearest(int y) const {
    int best = 0, bestDistance = INT_MAX;
    for (int g = 0; g < kGroups; ++g) {
        const int top = row(3 * g + 1)->geometry().top();
        const int bottom = row(3 * g + 3)->geometry().bottom();
        const int distance = y < top ? top - y : y > bottom ? y - bottom : 0;
        if (distance < bestDistance) best = g, bestDistance = distance;
    }
    return best;
}

// Unlike columnAt this always yields a column, so a drag can run past the ends of the text.
int frmEditor::dragColumnAt(QLineEdit* r, QPoint pos) const {
    const int column = columnAt(r, pos);
    if (column >= 0) return column;
    // Past the right end the cursor position is the text's length, one more than the last column,
    // hence the 1 taken off. With 40 characters that gives column 39; before the text it gives 0.
    return std::clamp(r->cursorPositionAt(pos) - (pos.x() > r->width() / 2 ? 1 : 0), 0, kGroupSize - 1);
}

void frmEditor::buildLayout() {
    auto* client = new QWidget(this);
    client->setObjectName("client");
    // 900 by 633 pixels.
    client->setFixedSize(px(13500), px(9495));
    colour(client, kWhite, kBlack);
    // The client keeps its size; on a screen too small for it and the panels shown it scrolls.
    m_area = new WholeScrollArea(client, client->size(), this);
    m_area->setObjectName("ClientArea");
    m_area->setFocusPolicy(Qt::NoFocus);
    m_area->viewport()->setBackgroundRole(QPalette::Window);
    setCentralWidget(m_area);
    m_client = client;

    m_hexArea = label(client, "HexArea", twipRect(600, 120, 12612, 252), "HEXADECIMAL FILE DISPLAY", kBlue,
                      kWhite, true);
    m_header = label(client, "HexHeader", twipRect(600, 480, 12612, 276), kRuler, kBlack, kRed);
    for (int line = 1; line <= kRowBoxes; ++line) {
        const int g = (line - 1) / 3;
        const int inGroup = (line - 1) % 3;
        auto* r = new QLineEdit(client);
        r->setObjectName(QString("hexLine%1").arg(line));
        r->setGeometry(twipRect(600, 840 + 840 * g + 240 * inGroup, 12612, 270));
        r->setReadOnly(true);
        r->setFrame(false);
        r->setAlignment(Qt::AlignCenter);
        r->setFont(terminal9());
        r->setFocusPolicy(Qt::StrongFocus);
        r->setTextMargins(0, 0, 0, 0);
        colour(r, kBlack, inGroup == 0 ? kWhite : kGreen);
        // Moves over the row are reported even with no button held, and the filter lets the window
        // see the row's events first.
        r->setMouseTracking(true);
        r->installEventFilter(this);
        m_rows[static_cast<std::size_t>(line)] = r;
        // Each tint is a child of its row, which owns it. Children paint in the order they were
        // made, so the range lies over the matches and the matches over the differences; all are
        // translucent, so one shows through another.
        m_differences[static_cast<std::size_t>(line)] = new RowMark(r, QColor(255, 40, 40, 90));
        m_matches[static_cast<std::size_t>(line)] = new RowMark(r, QColor(0, 170, 255, 90));
        m_marks[static_cast<std::size_t>(line)] = new RowMark(r, QColor(255, 190, 0, 110));
        // Under the others: a faint tint, every other field of a structure.
        m_fields[static_cast<std::size_t>(line)] = new RowMark(r, QColor(180, 120, 255, 70));
        m_fields[static_cast<std::size_t>(line)]->lower();
    }
    m_footer = label(client, "hexFooter", twipRect(600, 7560, 12612, 276), kRuler, kBlack, kRed);

    m_bytes = scrollBar(client, "Bytes", Qt::Horizontal, twipRect(600, 8040, 12612, 255), 1);
    m_blobs = scrollBar(client, "Blobs", Qt::Vertical, twipRect(120, 120, 255, 8172), 4);

    m_byteOffset = label(client, "ByteOffset", twipRect(600, 8400, 3852, 252), "Bytes Offset", kBlack, kRed);
    m_loFile = label(client, "LOFile", twipRect(9240, 8400, 3972, 252), "Length In Bytes", kBlack, kRed);
    m_locate = new QLineEdit(kLocateStart, client);
    m_locate->setObjectName("Locate");
    m_locate->setGeometry(twipRect(600, 8760, 12612, 375));
    m_locate->setAlignment(Qt::AlignCenter);
    m_locate->setFont(terminal9());
    m_locate->setCursor(Qt::CrossCursor);
    colour(m_locate, kBlack, QColor(128, 128, 255));
    m_locate->installEventFilter(this);

    const std::vector<QWidget*> order = {row(1),  row(2),  row(3),  row(4),   row(5),  row(6),  row(7),
                                         row(8),  row(9),  row(13), row(14),  row(15), m_blobs, row(10),
                                         row(11), row(12), m_bytes, m_locate, row(16), row(17), row(18),
                                         row(19), row(20), row(21), row(22),  row(23), row(24)};
    // Each call puts the second widget right after the first, so the pairs are linked from the
    // front of the list. This comes last because all the widgets must exist by then.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

// A row's Element value is its line number, which is why the cast is enough to find it.
QWidget* frmEditor::element(Element e) const {
    if (isRow(e)) return row(static_cast<int>(e));
    switch (e) {
        case Element::HexHeader:
            return m_header;
        case Element::hexFooter:
            return m_footer;
        case Element::ByteOffset:
            return m_byteOffset;
        case Element::LOFile:
            return m_loFile;
        case Element::Locate:
            return m_locate;
    }
    return nullptr;
}

// Writing LOFile counts as the end of a page even if its text is unchanged, so it must be written
// last: onPageShown runs within this call and finds the new texts already in place.
void frmEditor::setText(Element e, std::string_view text) {
    const QString t = cp437ToUnicode(text);
    if (auto* edit = qobject_cast<QLineEdit*>(element(e)))
        edit->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(element(e)))
        l->setText(t);
    // The page is written rows first, then ByteOffset, then LOFile.
    if (e == Element::LOFile && onPageShown) onPageShown();
}

// Gives an empty string for an element that is neither a text box nor a label.
std::string frmEditor::text(Element e) const {
    if (auto* edit = qobject_cast<QLineEdit*>(element(e))) return unicodeToCp437(edit->text());
    if (auto* l = qobject_cast<QLabel*>(element(e))) return unicodeToCp437(l->text());
    return {};
}

void frmEditor::focusRow(int line) {
    row(line)->setFocus(Qt::OtherFocusReason);
}

// start counts from 0. The focus stays where it is; focusRow moves it.
void frmEditor::selectRow(int line, int start, int length) {
    row(line)->setSelection(start, length);
}

void frmEditor::setFontName(Element e, const std::string& name) {
    QWidget* w = element(e);
    QFont f = w->font();
    f.setFamily(QString::fromStdString(name));
    w->setFont(f);
    // The marks hold columns, not pixels, and measure the row's font as they paint. They stay
    // right under a new font but have to be repainted.
    if (isRow(e)) {
        m_marks[static_cast<std::size_t>(e)]->update();
        m_differences[static_cast<std::size_t>(e)]->update();
        m_matches[static_cast<std::size_t>(e)]->update();
    }
}

void frmEditor::setFontSize(Element e, double points) {
    // Qt takes no size of 0 or less, and a font sized in pixels reports its point size as -1,
    // which the font command could hand back here.
    if (points <= 0) return;
    QWidget* w = element(e);
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
    if (isRow(e)) {
        m_marks[static_cast<std::size_t>(e)]->update();
        m_differences[static_cast<std::size_t>(e)]->update();
        m_matches[static_cast<std::size_t>(e)]->update();
    }
}

// The background is read back from the palette and passed along, since colour sets both;
// setBackColor does the same with the text colour.
void frmEditor::setForeColor(Element e, Rgb c) {
    QWidget* w = element(e);
    colour(w, w->palette().color(backRole(w)), QColor(c.r, c.g, c.b));
}

void frmEditor::setBackColor(Element e, Rgb c) {
    QWidget* w = element(e);
    colour(w, QColor(c.r, c.g, c.b), w->palette().color(foreRole(w)));
}

Rgb frmEditor::foreColor(Element e) const {
    return toRgb(element(e)->palette().color(foreRole(element(e))));
}
Rgb frmEditor::backColor(Element e) const {
    return toRgb(element(e)->palette().color(backRole(element(e))));
}

int frmEditor::barMin(Bar b) const {
    return bar(b)->minimum();
}
int frmEditor::barMax(Bar b) const {
    return bar(b)->maximum();
}
// A maximum below the bar's value pulls the value down to it, which raises valueChanged like any
// other move.
void frmEditor::setBarMax(Bar b, int max) {
    bar(b)->setMaximum(max);
}
// While the thumb is dragged the bar's position runs ahead of its value; the viewer reads the position.
int frmEditor::barValue(Bar b) const {
    return bar(b)->sliderPosition();
}
// Qt holds the value within the bar's range and raises valueChanged if it differs from the old
// one, though the user did nothing.
void frmEditor::setBarValue(Bar b, int value) {
    bar(b)->setValue(value);
}

// m_caption keeps the bytes as given, while the title shows them decoded from the locale's 8-bit
// encoding.
void frmEditor::setCaption(const std::string& text) {
    m_caption = text;
    setWindowTitle(QString::fromLocal8Bit(text.c_str()));
}

void frmEditor::setPointer(Pointer p) {
    const bool wait = p == Pointer::Hourglass;
    // Qt stacks override cursors, so each one set needs its own restore. Ignoring a repeated
    // request keeps them paired: two calls for the hourglass and one for the normal pointer still
    // end with the normal one.
    if (wait == m_hourglass) return;
    m_hourglass = wait;
    wait ? QApplication::setOverrideCursor(Qt::WaitCursor) : QApplication::restoreOverrideCursor();
}

}  // namespace zpeek
