#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

namespace zpeek {

// A tint laid over columns of a row box, marking the selected range without touching the row's own
// text selection, which searches and Edit > Copy use.
class RowMark : public QWidget {
public:
    explicit RowMark(QLineEdit* row) : QWidget(row), m_row(row) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // Marks count columns from first; none when count is 0.
    void mark(int first, int count) {
        if (first == m_first && count == m_count && isVisible() == (count > 0)) return;
        m_first = first;
        m_count = count;
        setGeometry(m_row->rect());
        setVisible(count > 0);
        update();
    }
    int first() const { return m_first; }
    int count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_count <= 0) return;
        const qreal half = QFontMetricsF(m_row->font()).horizontalAdvance('0') / 2;
        const qreal left = middleOf(m_first) - half;
        const qreal right = middleOf(m_first + m_count - 1) + half;
        QPainter p(this);
        p.fillRect(QRectF(left, 0, right - left, height()), QColor(255, 190, 0, 110));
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
    int m_first = 0, m_count = 0;
};

}  // namespace zpeek
