#include "CompareCount.h"

namespace zpeek {

namespace {

// How long the count goes between looks at whether it is to stop.
constexpr auto kBetweenLooks = std::chrono::milliseconds(20);

}  // namespace

CompareCount::CompareCount(FileHandles& files, int no, int otherNo, std::int64_t delta,
                           FileCompare::Differences all)
    : m_compare(files, no, otherNo, delta), m_all(std::move(all)), m_reached(m_compare.begin()) {
    m_work.start(1, [this](unsigned) {
        std::int64_t at = m_compare.begin();
        while (at < m_compare.end() && !m_work.stopping()) {
            at = m_compare.countDifferences(at, FileCompare::Clock::now() + kBetweenLooks, m_all);
            m_reached.store(at, std::memory_order_relaxed);
        }
    });
}

}  // namespace zpeek
