/*
 * Counts byte values over a range, on several threads that claim stretches from the shared
 * position m_next. Each thread adds to its own table, so counting needs no lock, and counts()
 * merges the tables afterwards.
 */
#include "RangeStats.h"

#include <algorithm>

#include "RangeReader.h"

namespace zpeek {

bool countRange(FileHandles& files, int no, std::int64_t offset, std::int64_t length, ByteCounts& counts,
                BackgroundWork& work) {
    RangeReader reader(files, no, offset, length, 256 << 10);
    bool data = false;
    while (!reader.done() && !work.stopping()) {
        const RangeReader::Piece piece = reader.next();
        if (piece.bytes) {
            counts.add(piece.bytes, static_cast<std::size_t>(piece.n));
            data = true;
        } else {
            counts.addZeros(piece.n);
        }
        // Holes count as progress too, so a full run adds up to the whole length.
        work.addDone(piece.n);
    }
    return data;
}

RangeStats::RangeStats(FileHandles& files, int no, std::int64_t offset, std::int64_t length, unsigned threads)
    : m_offset(std::max<std::int64_t>(0, offset)),
      m_length(std::max<std::int64_t>(0, length)),
      m_counts(std::max(1u, threads)) {
    m_work.start(static_cast<unsigned>(m_counts.size()), [this, &files, no](unsigned t) {
        ByteCounts& mine = m_counts[t];
        while (!m_work.stopping()) {
            std::int64_t at = m_next.load();
            if (at >= m_length) break;
            // A piece of data, or a hole whole however long: a hole is counted as zeros in one step.
            std::int64_t end = at + kPiece;
            const FileHandles::Extent x = files.dataExtent(no, m_offset + at);
            // With data first found 10 MiB past at, the claim grows from 4 MiB to 10 MiB.
            if (x.dataFrom > m_offset + at) end = std::max(end, x.dataFrom - m_offset);
            end = std::min(end, m_length);
            // The size of a claim depends on where it starts, so a plain add would not do. If
            // another thread moved m_next meanwhile, the exchange fails and the loop works out a
            // new claim from the new position.
            if (m_next.compare_exchange_weak(at, end))
                countRange(files, no, m_offset + at, end - at, mine, m_work);
        }
    });
}

RangeStats::~RangeStats() {
    m_work.stop();
}

ByteCounts RangeStats::counts() const {
    ByteCounts all;
    for (const ByteCounts& c : m_counts) all.merge(c);
    return all;
}

}  // namespace zpeek
