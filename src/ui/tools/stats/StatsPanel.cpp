/*
 * Draws byte counts as a histogram and sums them up in a few lines of text. showCounts is the way
 * in: it hands the counts to the Histogram, which keeps a copy and repaints from it, and writes
 * the summary from the same counts. Painting and the tooltip share one layout, a margin of 4
 * pixels on either side and the rest split among 256 bars, so a change to one must be made in the
 * other. The panel computes no counts itself; its button only calls onCompute.
 */
#include "StatsPanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "StatusText.h"

namespace zpeek {

Histogram::Histogram(QWidget* parent) : QWidget(parent) {
    setObjectName("Histogram");
    // One pixel for each byte value and 4 on either side, so at the minimum width a bar is exactly
    // one pixel wide.
    setMinimumSize(256 + 8, 100);
    // Without tracking, Qt sends move events only while a button is held, and the tooltip would
    // not follow a plain hover.
    setMouseTracking(true);
}

void Histogram::setCounts(const ByteCounts& counts) {
    m_counts = counts;
    update();
}

void Histogram::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Scaled to the values other than 0, which would flatten the rest in a disk image; its bar is cut.
    std::uint64_t most = 0;
    for (int b = 1; b < 256; ++b) most = std::max(most, m_counts.count(b));
    // A span of nothing but zeros is scaled to the zeros themselves. If that count is 0 too,
    // nothing was counted, and the return below keeps the division by most from happening.
    if (most == 0) most = m_counts.count(0);
    if (most == 0) return;
    const double barWidth = (width() - 8) / 256.0;
    for (int b = 0; b < 256; ++b) {
        // With most at 400, a value seen 4 times gets sqrt(0.01) = 0.1 of the height, where a
        // linear scale would give it a hundredth.
        const double share = std::sqrt(static_cast<double>(m_counts.count(b)) / static_cast<double>(most));
        const double h = std::min(1.0, share) * (height() - 4);
        // Zero, printable and high bytes in the colours of the map.
        const QColor c = b == 0                                                     ? QColor(120, 120, 160)
                         : (b >= 0x20 && b <= 0x7E) || b == 9 || b == 10 || b == 13 ? QColor(60, 200, 80)
                         : b >= 0x80                                                ? QColor(220, 60, 40)
                                                                                    : QColor(70, 130, 230);
        p.fillRect(QRectF(4 + b * barWidth, height() - 2 - h, std::max(1.0, barWidth), h), c);
    }
}

void Histogram::mouseMoveEvent(QMouseEvent* e) {
    // The inverse of the bar positions in paintEvent. In a widget 520 wide a bar takes 2 pixels,
    // so x = 134 gives 130 * 256 / 512 = 65, the bar of 0x41. The clamp gives the margins to the
    // first and last bars.
    const int b =
        std::clamp(static_cast<int>((e->position().x() - 4) * 256 / std::max(1, width() - 8)), 0, 255);
    QToolTip::showText(e->globalPosition().toPoint(),
                       QString("0x%1 (%2): %3").arg(b, 2, 16, QChar('0')).arg(b).arg(m_counts.count(b)),
                       this);
}

StatsPanel::StatsPanel(QWidget* parent) : QDockWidget("Statistics", parent) {
    setObjectName("Statistics");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    m_heading = new QLabel("Nothing worked out yet", body);
    m_heading->setObjectName("StatisticsOf");
    m_heading->setWordWrap(true);
    m_histogram = new Histogram(body);
    m_summary = new QLabel(body);
    m_summary->setObjectName("StatisticsSummary");
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* compute = new QPushButton("Work Out Again", body);
    compute->setObjectName("ComputeStatistics");
    connect(compute, &QPushButton::clicked, this, [this] {
        if (onCompute) onCompute();
    });
    layout->addWidget(m_heading);
    layout->addWidget(m_histogram, 1);
    layout->addWidget(m_summary);
    layout->addWidget(compute, 0, Qt::AlignRight);
    setWidget(body);
}

void StatsPanel::showCounts(const QString& heading, const ByteCounts* counts, const std::string& sep) {
    m_heading->setText(heading);
    // Without counts an empty set replaces the old one, so the bars of an earlier result do not
    // stay under a new heading.
    m_histogram->setCounts(counts ? *counts : ByteCounts{});
    if (!counts) {
        m_summary->clear();
        return;
    }
    const auto n = [&](std::uint64_t v) {
        return QString::fromStdString(countText(static_cast<std::int64_t>(v), sep));
    };
    // At least 1, so that an empty span gives shares of 0.0 instead of a division by zero.
    const double all = static_cast<double>(std::max<std::uint64_t>(1, counts->total()));
    const auto share = [&](std::uint64_t v) {
        return QString::number(100.0 * static_cast<double>(v) / all, 'f', 1);
    };
    // Each arg call fills the lowest markers still open, so the calls must keep the order of the
    // text. 50 zeros in 200 bytes read "Zeros 50 (25.0%)"; the second percent sign is literal.
    m_summary->setText(
        QString("Entropy %1 bits a byte\nZeros %2 (%3%)\nPrintable %4 (%5%)\nHigh (0x80-0xFF) %6 (%7%)")
            .arg(counts->entropy(), 0, 'f', 3)
            .arg(n(counts->count(0)), share(counts->count(0)))
            .arg(n(counts->printable()), share(counts->printable()))
            .arg(n(counts->high()), share(counts->high())));
}

QString StatsPanel::heading() const {
    return m_heading->text();
}

QString StatsPanel::summary() const {
    return m_summary->text();
}

}  // namespace zpeek
