#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <utility>
#include <vector>

namespace zpeek {

// A tint laid over columns of a row box, marking the selected range (or the bytes that differ from a
// compared file) without touching the row's own text selection, which searches and Edit > Copy use.
class RowMark : public QWidget {
public:
    using Spans = std::vector<std::pair<int, int>>;  // first column, count

    RowMark(QLineEdit* row, QColor tint) : QWidget(row), m_row(row), m_tint(tint) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // Marks count columns from first; none when count is 0.
    void mark(int first, int count) { mark(count > 0 ? Spans{{first, count}} : Spans{}); }
    // Marks each span; none when spans is empty.
    void mark(Spans spans) {
        if (spans == m_spans && isVisible() == !spans.empty()) return;
        m_spans = std::move(spans);
        setGeometry(m_row->rect());
        setVisible(!m_spans.empty());
        update();
    }
    // The first span marked ({0, 0}: none), and all of them.
    int first() const { return m_spans.empty() ? 0 : m_spans.front().first; }
    int count() const { return m_spans.empty() ? 0 : m_spans.front().second; }
    const Spans& spans() const { return m_spans; }

protected:
    void paintEvent(QPaintEvent*) override {
        const qreal half = QFontMetricsF(m_row->font()).horizontalAdvance('0') / 2;
        QPainter p(this);
        for (const auto& [first, count] : m_spans) {
            const qreal left = middleOf(first) - half;
            const qreal right = middleOf(first + count - 1) + half;
            p.fillRect(QRectF(left, 0, right - left, height()), m_tint);
        }
    }

private:
    // Where the row's cursor moves from before column c to after it: the middle of that character.
    qreal middleOf(int c) const {
        int lo = 0, hi = m_row->width();
        const int y = m_row->height() / 2;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (m_row->cursorPositionAt(QPoint(mid, y)) > c)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }

    QLineEdit* m_row;
    QColor m_tint;
    Spans m_spans;
};

}  // namespace zpeek
