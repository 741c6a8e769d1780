#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "BackgroundWork.h"
#include "ByteCounts.h"
#include "FileHandles.h"

namespace zpeek {

// Counts bytes [offset, offset + length) of an open file into counts, a read at a time, holes as zeros
// without reading them; ends early when work is stopping, and adds to work's progress. Returns whether any
// of the bytes were data rather than hole. A read that fails throws ReadError.
bool countRange(FileHandles& files, int no, std::int64_t offset, std::int64_t length, ByteCounts& counts,
                BackgroundWork& work);

// The byte statistics of bytes [offset, offset + length) of an open file: how many of each value, worked
// out on threads of their own, a piece at a time in turn. Holes are counted as zeros without being read.
class RangeStats {
public:
    // files and no must stay for this work alone while it runs (another open of the same file will do).
    RangeStats(FileHandles& files, int no, std::int64_t offset, std::int64_t length, unsigned threads = 2);
    ~RangeStats();

    void stop() { m_work.stop(); }
    bool finished() const { return m_work.finished(); }
    std::int64_t done() const { return m_work.done(); }
    std::int64_t length() const { return m_length; }
    // The first error a worker met (a read that failed, a file that ends before the range), or none.
    std::exception_ptr error() const { return m_work.error(); }
    // The counts of the whole range, once finished without an error or a stop.
    ByteCounts counts() const;

private:
    static constexpr std::int64_t kPiece = 4 << 20;
    std::int64_t m_offset, m_length;
    std::vector<ByteCounts> m_counts;  // one per thread
    std::atomic<std::int64_t> m_next{0};
    BackgroundWork m_work;
};

}  // namespace zpeek
