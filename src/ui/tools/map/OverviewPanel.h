#pragma once

#include <QDockWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "OverviewMap.h"

namespace zpeek {

// The strip that draws the overview map: the whole file top to bottom, a pixel row a slice, coloured by
// its kind; the page on view and the selected range marked at the side. It only draws what it is given.
class OverviewStrip : public QWidget {
    Q_OBJECT
public:
    explicit OverviewStrip(QWidget* parent = nullptr);

    void setSlices(std::vector<OverviewMap::Slice> slices, std::int64_t length);
    // The page on view and the selected range, as 0-based offsets and lengths (length 0: none).
    void setMarks(std::int64_t page, std::int64_t pageLength, std::int64_t range, std::int64_t rangeLength);
    // The stretches that differ from a compared file ({offset, length} each; none: no marks).
    void setDifferences(std::vector<std::pair<std::int64_t, std::int64_t>> stretches);
    int differencesShown() const { return static_cast<int>(m_differences.size()); }
    // The 0-based offset a point of the strip stands for.
    std::int64_t offsetAt(int y) const;
    // What the pointer is over: the slice's offsets, its entropy and kind.
    QString describe(int y) const;
    int slicesShown() const { return static_cast<int>(m_slices.size()); }
    QSize sizeHint() const override { return {48, 400}; }

    // A click or drag asks for the page at offset.
    std::function<void(std::int64_t offset)> onGoTo;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    int yOf(std::int64_t offset) const;

    std::vector<OverviewMap::Slice> m_slices;
    std::int64_t m_length = 0;
    std::int64_t m_page = 0, m_pageLength = 0, m_range = 0, m_rangeLength = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_differences;
};

// The overview map's panel, beside the rows.
class OverviewPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit OverviewPanel(QWidget* parent = nullptr);
    OverviewStrip* strip() const { return m_strip; }
    // Called when the user closes the panel by its own button.
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    OverviewStrip* m_strip;
};

}  // namespace zpeek
