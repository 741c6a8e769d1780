/*
 * Draws one page of another file's bytes as a grid of fixed cells, in a dock panel under a
 * heading, a count and command buttons. showBytes stores the page and asks for a repaint;
 * paintEvent then takes the lines in turn, fills the cells of differing bytes and draws over them
 * the text rowText makes. rowText and tinted check the stored vectors' sizes themselves, so a
 * short or empty page comes out blank and untinted. The panel holds no comparison data beyond its
 * label texts and the page, and reports its closing through onClosed.
 */
#include "ComparePanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Cp437.h"
#include "RowText.h"
#include "WholeScrollArea.h"

namespace zpeek {
namespace {

constexpr int kGroups = 8, kGroupSize = 100;

}  // namespace

ComparePage::ComparePage(QWidget* parent) : QWidget(parent) {
    setObjectName("ComparePage");
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(8);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ComparePage::showBytes(std::vector<int> bytes, std::vector<bool> differ) {
    m_bytes = std::move(bytes);
    m_differ = std::move(differ);
    update();
}

QString ComparePage::rowText(int line) const {
    const int group = (line - 1) / 3, kind = (line - 1) % 3;
    std::string text;
    for (int c = 0; c < kGroupSize; ++c) {
        const auto i = static_cast<std::size_t>(group * kGroupSize + c);
        // A position without a byte still takes a space, so the later columns stay in place.
        if (i >= m_bytes.size() || m_bytes[i] < 0) {
            text += ' ';
            continue;
        }
        const auto b = static_cast<std::uint8_t>(m_bytes[i]);
        text += kind == 0 ? asciiChar(b) : hexDigit(kind == 1 ? b >> 4 : b);
    }
    return kind == 0 ? cp437ToUnicode(text) : QString::fromLatin1(text);
}

bool ComparePage::tinted(int index) const {
    // An index outside the vector counts as equal, so paintEvent can ask for every cell whatever
    // showBytes was given.
    return index >= 0 && static_cast<std::size_t>(index) < m_differ.size() &&
           m_differ[static_cast<std::size_t>(index)];
}

int ComparePage::lineHeight() const {
    return fontMetrics().height();
}

int ComparePage::gap() const {
    return lineHeight() / 3;
}

QSize ComparePage::sizeHint() const {
    // The 8 is the 4 pixels left of the cells in paintEvent and as many on the right; the 4 below
    // is 2 above and 2 under the lines. With a line height of 15 the height is 24 * 15 + 7 * 5 + 4
    // = 399.
    const int width = fontMetrics().horizontalAdvance(QString(kGroupSize, '0')) + 8;
    return {width, 3 * kGroups * lineHeight() + (kGroups - 1) * gap() + 4};
}

void ComparePage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Kept fractional: rounding a cell by 0.4 pixel would put the last of 100 columns some 40
    // pixels off.
    const qreal advance = QFontMetricsF(font()).horizontalAdvance('0');
    const int h = lineHeight();
    for (int line = 1; line <= 3 * kGroups; ++line) {
        const int group = (line - 1) / 3;
        const int top = 2 + (line - 1) * h + group * gap();
        // The tint depends on group and column alone, so it covers all three lines of a byte. It
        // is filled before the text, which would otherwise be dimmed by it.
        for (int c = 0; c < kGroupSize; ++c)
            if (tinted(group * kGroupSize + c))
                p.fillRect(QRectF(4 + c * advance, top, advance, h), QColor(255, 40, 40, 110));
        p.setPen((line - 1) % 3 == 0 ? Qt::white : QColor(0, 255, 0));
        drawRow(p, rowText(line), top, advance);
    }
}

void ComparePage::drawRow(QPainter& p, const QString& text, int top, qreal advance) const {
    // Runs of characters as wide as the font's cell go in one call (a call a character takes long); a
    // character of another width, from another font, is centred in its cell alone.
    const QFontMetricsF metrics(font());
    // drawText with a point puts the baseline there, while the rectangle form below starts from
    // the cell's top.
    const qreal baseline = top + metrics.ascent();
    for (qsizetype c = 0; c < text.size();) {
        // If end stays at c, the character has another width and is drawn alone. Either way c
        // moves on, so the loop ends.
        qsizetype end = c;
        while (end < text.size() && metrics.horizontalAdvance(text[end]) == advance) ++end;
        if (end > c) {
            p.drawText(QPointF(4 + c * advance, baseline), text.mid(c, end - c));
            c = end;
            continue;
        }
        p.drawText(QRectF(4 + c * advance, top, advance, lineHeight()), Qt::AlignCenter, text.mid(c, 1));
        ++c;
    }
}

ComparePanel::ComparePanel(QWidget* parent, const QList<QAction*>& commands)
    : QDockWidget("Compare", parent),
      m_heading(new QLabel(this)),
      m_count(new QLabel(this)),
      m_page(new ComparePage(this)) {
    setObjectName("Compare");
    setFeatures(QDockWidget::DockWidgetClosable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    m_heading->setObjectName("CompareHeading");
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_count->setObjectName("CompareCount");
    auto* buttons = new QHBoxLayout;
    for (QAction* a : commands) {
        auto* b = new QToolButton(body);
        // The button takes its text and enabled state from the action and triggers it, so it stays
        // in step with the menu.
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    layout->addWidget(m_heading);
    layout->addWidget(m_count);
    layout->addLayout(buttons);
    // The whole page where the screen has room for it; it scrolls where the screen leaves less.
    auto* scroll = new WholeScrollArea(m_page, m_page->minimumSizeHint(), body);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(scroll, 1);
    setWidget(body);
}

void ComparePanel::showHeading(const QString& text) {
    m_heading->setText(text);
}

void ComparePanel::showCount(const QString& text) {
    m_count->setText(text);
}

QString ComparePanel::heading() const {
    return m_heading->text();
}

QString ComparePanel::count() const {
    return m_count->text();
}

void ComparePanel::closeEvent(QCloseEvent* e) {
    // The base class handles the event first, so onClosed runs after that. hide() sends no close
    // event and so does not get here.
    QDockWidget::closeEvent(e);
    if (onClosed) onClosed();
}

}  // namespace zpeek
