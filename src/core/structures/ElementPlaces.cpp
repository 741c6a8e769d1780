/*
 * Keeps where array elements lie, folding evenly spaced ones into a run described by four numbers.
 * begin() lists an element with its end still open; finish() closes the last one listed and, while
 * it is the only one, moves it into the run if it fits. Indices below m_run are then worked out by
 * arithmetic, later ones read from the lists.
 */
#include "ElementPlaces.h"

#include <algorithm>

namespace zpeek::ks {

Span ElementPlaces::span(std::int64_t i) const {
    if (i < m_run) return {m_start + i * m_stride, m_start + (i + 1) * m_stride};
    return m_spans.at(static_cast<std::size_t>(i - m_run));
}

std::int64_t ElementPlaces::bitPos(std::int64_t i) const {
    if (i < m_run) return m_bit + 8 * i * m_stride;
    return m_bits.at(static_cast<std::size_t>(i - m_run));
}

void ElementPlaces::begin(std::int64_t start, std::int64_t bitPos) {
    m_spans.push_back({start, -1});
    m_bits.push_back(bitPos);
}

void ElementPlaces::finish(std::int64_t end) {
    if (m_spans.empty()) return;
    m_spans.back().end = end;
    if (m_spans.size() != 1) return;  // the run is broken already
    const Span s = m_spans.back();
    const std::int64_t bit = m_bits.back();
    // With m_start 100 and m_stride 16, a run of three takes only an element at 148 to 164 whose
    // bit is m_bit + 384. The first element sets the stride itself.
    const bool fits = s.start >= 0 && s.end >= s.start && bit % 8 == 0 &&
                      (m_run == 0 || (s.start == m_start + m_run * m_stride && s.end - s.start == m_stride &&
                                      bit == m_bit + 8 * m_run * m_stride));
    if (!fits) return;
    if (m_run == 0) m_start = s.start, m_stride = s.end - s.start, m_bit = bit;
    ++m_run;
    m_spans.clear();
    m_bits.clear();
}

std::int64_t ElementPlaces::lastStartingBy(std::int64_t offset) const {
    if (!m_spans.empty() && m_spans.front().start <= offset) {
        const auto it = std::upper_bound(m_spans.begin(), m_spans.end(), offset,
                                         [](std::int64_t o, const Span& s) { return o < s.start; });
        return m_run + (it - m_spans.begin()) - 1;
    }
    if (m_run == 0 || offset < m_start) return -1;
    // Zero-length elements share one start, so the last is the answer; the division below also
    // needs a stride other than zero.
    if (m_stride == 0) return m_run - 1;
    return std::min(m_run - 1, (offset - m_start) / m_stride);
}

}  // namespace zpeek::ks
