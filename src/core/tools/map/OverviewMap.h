#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "BackgroundWork.h"
#include "ByteCounts.h"
#include "FileHandles.h"

namespace zpeek {

// The whole file cut into slices, each told by what it holds (its kind and entropy), worked out on
// threads of its own, the slices in turn from the start, so that a map can be drawn as it grows. Holes
// are counted as zeros without being read, so a sparse file's map costs only its data.
class OverviewMap {
public:
    struct Slice {
        std::int64_t offset = 0, length = 0;
        double entropy = 0;  // bits per byte
        StretchKind kind = StretchKind::Hole;
        bool done = false;
    };

    // files and no must stay for this map alone while it works (another open of the same file will do);
    // slices below 1 count as 1, and a file shorter than slices bytes gets a slice a byte.
    OverviewMap(FileHandles& files, int no, std::int64_t length, int slices, unsigned threads = 2);
    // Stops the work and waits for its threads.
    ~OverviewMap();

    void stop() { m_work.stop(); }
    bool finished() const { return m_work.finished(); }
    // Bytes worked through so far, and in all.
    std::int64_t done() const { return m_work.done(); }
    std::int64_t length() const { return m_length; }
    // The first error a worker met (a read that failed), or none.
    std::exception_ptr error() const { return m_work.error(); }
    // The slices as they stand: those not yet worked out have done false.
    std::vector<Slice> slices() const;

private:
    void work(FileHandles& files, int no);

    std::int64_t m_length;
    std::vector<Slice> m_slices;
    std::unique_ptr<std::atomic<bool>[]> m_ready;
    std::atomic<std::size_t> m_next{0};
    BackgroundWork m_work;
};

}  // namespace zpeek
