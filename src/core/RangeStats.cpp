/*
 * Counts the byte values of a range on several threads. Each worker claims pieces from a shared
 * counter and tallies into its own ByteCounts, so counting needs no lock; counts merges the
 * tallies, which are complete only once the workers have finished.
 */
#include "RangeStats.h"

#include <algorithm>

#include "RangeReader.h"

namespace zpeek {

RangeStats::RangeStats(FileHandles& files, int no, std::int64_t offset, std::int64_t length, unsigned threads)
    : m_offset(std::max<std::int64_t>(0, offset)),
      m_length(std::max<std::int64_t>(0, length)),
      m_counts(std::max(1u, threads)) {
    m_work.start(static_cast<unsigned>(m_counts.size()), [this, &files, no](unsigned t) {
        ByteCounts& mine = m_counts[t];
        // Each fetch_add hands out a different piece: 0, then kPiece, then twice that, until one
        // starts at or past m_length.
        for (std::int64_t at; !m_work.stopping() && (at = m_next.fetch_add(kPiece)) < m_length;) {
            RangeReader reader(files, no, m_offset + at, std::min(kPiece, m_length - at), 256 << 10);
            while (!reader.done() && !m_work.stopping()) {
                const RangeReader::Piece piece = reader.next();
                if (piece.bytes)
                    mine.add(piece.bytes, static_cast<std::size_t>(piece.n));
                else
                    mine.addZeros(piece.n);
                m_work.addDone(piece.n);
            }
        }
    });
}

RangeStats::~RangeStats() {
    // The workers use this object's members, so they are stopped before those go away.
    m_work.stop();
}

ByteCounts RangeStats::counts() const {
    ByteCounts all;
    for (const ByteCounts& c : m_counts) all.merge(c);
    return all;
}

}  // namespace zpeek
