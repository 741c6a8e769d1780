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
        for (std::int64_t at; !m_work.stopping() && (at = m_next.fetch_add(kPiece)) < m_length;)
            countRange(files, no, m_offset + at, std::min(kPiece, m_length - at), mine, m_work);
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
