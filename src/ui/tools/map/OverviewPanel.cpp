/*
 * Paints a file as a vertical strip of coloured slices and turns pointer positions back into file
 * offsets. The setters store what they are given and request a repaint, and painting maps offsets
 * to pixels in proportion to the file's length. Clicks and drags run the mapping backwards and
 * report an offset through a callback. The dock panel around the strip sets its width limits and
 * reports being closed.
 */
#include "OverviewPanel.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>
#include <algorithm>

namespace zpeek {
namespace {

QColor colourOf(const OverviewMap::Slice& s) {
    // Tested before the kind, which counts only once the slice is worked out.
    if (!s.done) return QColor(40, 40, 40);  // not worked out yet
    switch (s.kind) {
        case StretchKind::Hole:
            return QColor(0, 0, 0);
        case StretchKind::Zeros:
            return QColor(60, 60, 90);
        case StretchKind::Text:
            return QColor(60, 200, 80);
        case StretchKind::Random:
            return QColor(220, 60, 40);
        case StretchKind::Binary:
            return QColor(70, 130, 230);
    }
    return Qt::gray;
}

}  // namespace

OverviewStrip::OverviewStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("OverviewStrip");
    // Without tracking, Qt sends move events only while a button is down, and hovering would show
    // no tooltip.
    setMouseTracking(true);
    setMinimumSize(32, 100);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void OverviewStrip::setSlices(std::vector<OverviewMap::Slice> slices, std::int64_t length) {
    m_slices = std::move(slices);
    m_length = length;
    update();
}

void OverviewStrip::setMarks(std::int64_t page, std::int64_t pageLength, std::int64_t range,
                             std::int64_t rangeLength) {
    m_page = page, m_pageLength = pageLength, m_range = range, m_rangeLength = rangeLength;
    update();
}

void OverviewStrip::setDifferences(std::vector<std::pair<std::int64_t, std::int64_t>> stretches) {
    m_differences = std::move(stretches);
    update();
}

// Scales in floating point, so a large offset times the height cannot overflow. With a length of
// 1024 and a height of 400, offset 512 lands on y 200.
int OverviewStrip::yOf(std::int64_t offset) const {
    if (m_length <= 0) return 0;
    return static_cast<int>(static_cast<double>(offset) / static_cast<double>(m_length) * height());
}

// The inverse of yOf, kept within the file even when a drag leaves the strip. With a length of
// 1024 and a height of 400, y 100 gives 256, while y 400 gives 1024 and is cut to the last byte,
// 1023. Without a file it returns 0, so the mouse handlers test the length before they report an
// offset.
std::int64_t OverviewStrip::offsetAt(int y) const {
    if (m_length <= 0 || height() <= 0) return 0;
    const double at = std::clamp(static_cast<double>(y) / height(), 0.0, 1.0) * static_cast<double>(m_length);
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(at), 0, m_length - 1);
}

QString OverviewStrip::describe(int y) const {
    const std::int64_t at = offsetAt(y);
    for (const auto& s : m_slices) {
        // Slices are half-open: one at 256 with length 256 holds offsets up to 511 and is shown as
        // 0x100 to 0x1FF.
        if (at < s.offset || at >= s.offset + s.length) continue;
        const auto hex = [](std::int64_t v) { return "0x" + QString::number(v, 16).toUpper(); };
        const QString span = hex(s.offset) + QString::fromUtf8(" \u2013 ") + hex(s.offset + s.length - 1);
        if (!s.done) return span + ": not worked out yet";
        return span + QString(": %1 bits a byte, %2").arg(s.entropy, 0, 'f', 3).arg(kindName(s.kind));
    }
    return {};
}

void OverviewStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(40, 40, 40));
    // At a width of 48 the slices fill columns 0 to 39, the differences cover 36 to 39 and the
    // range takes 40 to 47.
    const int bar = width() - 8;  // the marks go in the last 8 pixels, the differences' in the 4 before
    for (const auto& s : m_slices) {
        const int top = yOf(s.offset);
        // At least one pixel high, so a slice smaller than a pixel row still shows.
        const int bottom = std::max(top + 1, yOf(s.offset + s.length));
        p.fillRect(0, top, bar, bottom - top, colourOf(s));
    }
    for (const auto& [offset, length] : m_differences) {
        const int top = yOf(offset);
        p.fillRect(bar - 4, top, 4, std::max(1, yOf(offset + length) - top), QColor(255, 60, 255));
    }
    if (m_rangeLength > 0) {
        const int top = yOf(m_range);
        p.fillRect(bar, top, 8, std::max(2, yOf(m_range + m_rangeLength) - top), QColor(255, 190, 0));
    }
    // Drawn last, so that the page's outline lies over the slices and the other marks.
    if (m_pageLength > 0) {
        const int top = yOf(m_page);
        p.setPen(Qt::white);
        p.drawRect(0, top, width() - 1, std::max(2, yOf(m_page + m_pageLength) - top));
    }
}

void OverviewStrip::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onGoTo && m_length > 0)
        onGoTo(offsetAt(e->position().toPoint().y()));
}

void OverviewStrip::mouseMoveEvent(QMouseEvent* e) {
    const int y = e->position().toPoint().y();
    if ((e->buttons() & Qt::LeftButton) && onGoTo && m_length > 0) onGoTo(offsetAt(y));
    setToolTip(describe(y));
    QToolTip::showText(e->globalPosition().toPoint(), toolTip(), this);
}

OverviewPanel::OverviewPanel(QWidget* parent) : QDockWidget("Map", parent), m_strip(new OverviewStrip(this)) {
    setObjectName("Overview");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    setWidget(m_strip);
    // Wide enough for its title beside the close button, never cut to "..."; a strip needs no more than
    // a few times that.
    const int button = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) +
                       4 * style()->pixelMetric(QStyle::PM_DockWidgetTitleBarButtonMargin, nullptr, this);
    const int least = fontMetrics().horizontalAdvance(windowTitle()) + button + 16;
    m_strip->setMinimumWidth(least);
    setMaximumWidth(3 * least);
}

// The base class handles the close first, so the callback runs after it. Hiding the panel with
// setVisible sends no close event and so does not come through here.
void OverviewPanel::closeEvent(QCloseEvent* e) {
    QDockWidget::closeEvent(e);
    if (onClosed) onClosed();
}

}  // namespace zpeek
