#pragma once

#include <QDockWidget>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "ByteCounts.h"

class QLabel;

namespace zpeek {

// The histogram of the 256 byte values, a bar each, on a square-root scale so that rare values show.
class Histogram : public QWidget {
public:
    explicit Histogram(QWidget* parent = nullptr);
    void setCounts(const ByteCounts& counts);
    QSize sizeHint() const override { return {256 + 8, 140}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    ByteCounts m_counts;
};

// The byte statistics panel: what they are of, the histogram, the entropy and the counts of zeros,
// printable and high bytes. It only shows what its host hands it.
class StatsPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit StatsPanel(QWidget* parent = nullptr);
    // heading says what the counts are of; counts none while they are worked out.
    void showCounts(const QString& heading, const ByteCounts* counts, const std::string& sep);
    QString heading() const;
    QString summary() const;
    // The user asked for the statistics of the selection as it is now.
    std::function<void()> onCompute;

private:
    QLabel* m_heading;
    Histogram* m_histogram;
    QLabel* m_summary;
};

}  // namespace zpeek
