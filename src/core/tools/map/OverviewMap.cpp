/*
 * Cuts a file into nearly equal slices once, then lets the workers claim them by index from a
 * shared counter. A result is published through one flag a slice, so a reader can copy the list
 * while work goes on.
 */
#include "OverviewMap.h"

#include <algorithm>

#include "RangeStats.h"

namespace zpeek {

OverviewMap::OverviewMap(FileHandles& files, int no, std::int64_t length, int slices, unsigned threads)
    : m_length(std::max<std::int64_t>(0, length)) {
    const std::int64_t n = std::clamp<std::int64_t>(slices, 1, std::max<std::int64_t>(1, m_length));
    for (std::int64_t i = 0; i < n; ++i) {
        // Each end is the next start, so rounding leaves no gap: 10 bytes in 3 slices give 0-3,
        // 3-6 and 6-10.
        const std::int64_t from = m_length * i / n, to = m_length * (i + 1) / n;
        m_slices.push_back({from, to - from});
    }
    m_ready = std::make_unique<std::atomic<bool>[]>(m_slices.size());
    m_work.start(std::max(1u, threads), [this, &files, no](unsigned) { work(files, no); });
}

OverviewMap::~OverviewMap() {
    m_work.stop();
}

void OverviewMap::work(FileHandles& files, int no) {
    for (std::size_t i; !m_work.stopping() && (i = m_next.fetch_add(1)) < m_slices.size();) {
        Slice& s = m_slices[i];
        ByteCounts counts;
        const bool allHole = !countRange(files, no, s.offset, s.length, counts, m_work);
        // A stop may have cut the count short, so the slice stays unpublished.
        if (m_work.stopping()) return;
        s.entropy = counts.entropy();
        s.kind = classify(counts, allHole);
        // Pairs with the acquire in slices(): whoever sees true also sees the entropy and kind.
        m_ready[i].store(true, std::memory_order_release);
    }
}

std::vector<OverviewMap::Slice> OverviewMap::slices() const {
    std::vector<Slice> out(m_slices.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = {m_slices[i].offset, m_slices[i].length};
        if (!m_ready[i].load(std::memory_order_acquire)) continue;
        out[i] = m_slices[i];
        out[i].done = true;
    }
    return out;
}

}  // namespace zpeek
