#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <utility>

#include "BackgroundWork.h"
#include "FileCompare.h"

namespace zpeek {

// The count of every difference of two open files, worked out on a thread of its own (and the
// comparison's second thread) while the window goes on answering: with a comparison of its own over
// files that only it reads while it runs, so nothing it holds is touched from the window's thread.
class CompareCount {
public:
    // Counts files' no against otherNo at delta from the comparison's begin() into all as given (its slices
    // sized by the caller). files must stay for this count alone until it is finished or stopped. Throws
    // FileError where the comparison cannot be made.
    CompareCount(FileHandles& files, int no, int otherNo, std::int64_t delta, FileCompare::Differences all);
    ~CompareCount() { stop(); }
    CompareCount(const CompareCount&) = delete;
    CompareCount& operator=(const CompareCount&) = delete;

    // Ends the count at its next look (within a few milliseconds) and waits for it.
    void stop() { m_work.stop(); }
    bool finished() const { return m_work.finished(); }
    // Offsets counted so far from the comparison's begin().
    std::int64_t done() const { return m_reached.load(std::memory_order_relaxed) - m_compare.begin(); }
    // The error the count met (a read that failed, as ReadError), or none.
    std::exception_ptr error() const { return m_work.error(); }
    // What was counted, once finished or stopped.
    const FileCompare::Differences& differences() const { return m_all; }
    // What was counted, handed over (the count keeps nothing), once finished or stopped.
    FileCompare::Differences take() { return std::move(m_all); }

private:
    FileCompare m_compare;
    FileCompare::Differences m_all;
    std::atomic<std::int64_t> m_reached;
    BackgroundWork m_work;
};

}  // namespace zpeek
