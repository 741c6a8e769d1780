#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "FileHandles.h"
#include "SearchPattern.h"

namespace zpeek {

// Finds, by scanning the file's bytes in large blocks, the page the search's page walk would stop on.
// The walk reads pages at start, start + 699, start + 2 * 699, ... and stops at the first page that
// holds the pattern whole, or at the first page that reaches the end of the file.
class PageScanner {
public:
    using Clock = std::chrono::steady_clock;

    explicit PageScanner(std::size_t blockSize = 256 * 1024);

    // The 1-based start of the first walk page from start on that holds a match or reaches length,
    // or, when the deadline passes first, of a page no later than that one. Stops early (returning the
    // page reached) when the file turns out shorter than length. Read errors are thrown.
    std::int64_t landingPage(FileHandles& files, int no, const SearchPattern& pattern, std::int64_t start,
                             std::int64_t length, Clock::time_point deadline);

private:
    std::vector<std::uint8_t> m_buf;
};

// Distance between the starts of two pages of the walk: pages overlap by 101 bytes.
inline constexpr std::int64_t kWalkStep = 699;

}  // namespace zpeek
