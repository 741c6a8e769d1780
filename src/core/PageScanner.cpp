#include "PageScanner.h"

#include <algorithm>

#include "ViewerState.h"

namespace zpeek {
namespace {

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

// Index of the first walk page from start that reaches byte end (1-based), 0 when the first one does.
std::int64_t pageReaching(std::int64_t start, std::int64_t end) {
    return std::max<std::int64_t>(0, ceilDiv(end - (kPageSize - 1) - start, kWalkStep));
}

}  // namespace

PageScanner::PageScanner(std::size_t blockSize) : m_buf(std::max<std::size_t>(blockSize, 2 * kPageSize)) {}

std::int64_t PageScanner::landingPage(FileHandles& files, int no, const SearchPattern& pattern,
                                      std::int64_t start, std::int64_t length, Clock::time_point deadline) {
    const std::int64_t lastPage = pageReaching(start, length);
    auto pageStart = [&](std::int64_t k) {
        return start + kWalkStep * std::clamp<std::int64_t>(k, 0, lastPage);
    };
    if (pattern.never()) return pageStart(lastPage);
    if (pattern.empty() || lastPage == 0) return start;

    const std::int64_t units = pattern.unitsPerByte();
    const std::int64_t overlap = static_cast<std::int64_t>(pattern.maxSpan()) - 1;
    std::int64_t offset = start - 1;         // 0-based file offset of the block
    std::int64_t nextText = offset * units;  // first text position not yet examined
    for (;;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(m_buf.size(), length - offset));
        const std::size_t got = files.read(no, offset, m_buf.data(), want);
        std::uint64_t from = static_cast<std::uint64_t>(std::max<std::int64_t>(0, nextText - offset * units));
        while (auto m = pattern.next(m_buf.data(), got, from)) {
            const std::int64_t first = offset + static_cast<std::int64_t>(m->byte) + 1;
            const std::int64_t k = pageReaching(start, first + static_cast<std::int64_t>(m->span) - 1);
            // A match that no page holds whole (it straddles the overlap) is passed over, as in the walk.
            if (pageStart(k) <= first) return pageStart(k);
            from = m->textPos + 1;
        }
        const std::int64_t end = offset + static_cast<std::int64_t>(got);
        if (got < want || end >= length) return pageStart(pageReaching(start, end));
        nextText = std::max(nextText, static_cast<std::int64_t>(from) + offset * units);
        offset = end - overlap;
        if (PageScanner::Clock::now() >= deadline) {
            // Every match ending before the unexamined part has been tried, so no page ending there
            // holds one; landing on the last such page keeps the walk exact.
            return pageStart(floorDiv(offset + 1 - kPageSize - start, kWalkStep));
        }
    }
}

}  // namespace zpeek
