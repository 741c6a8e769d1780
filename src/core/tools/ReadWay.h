#pragma once

#include <chrono>
#include <cstdint>

namespace zpeek {

// Chooses, piece by piece, between reading a file's bytes into a buffer and mapping them, by what each
// has cost a byte so far: which is cheaper depends on how the pages came into the page cache (pages
// read back in large folios map for less than a copy costs, pages written a little at a time map for
// more). One for each file and thread.
class ReadWay {
public:
    using Clock = std::chrono::steady_clock;

    // Whether to map the next piece: mapping is tried first, then reading, and after that the cheaper
    // one, with the other tried again now and then in case the cache changed.
    bool mapNext();
    // What a piece cost: bytes mapped (mapped) or read, in time. A map that was refused is told with
    // bytes 0 and is not tried again for a while.
    void took(bool mapped, std::int64_t bytes, Clock::duration time);

private:
    // What a byte cost read and mapped: the least of the last few pieces, since a busy moment only ever
    // makes a piece dearer. Negative: not tried yet.
    double cost(bool mapped) const;

    static constexpr int kKept = 4;
    double m_costs[2][kKept] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};  // nanoseconds a byte, latest first
    std::int64_t m_since = 0;  // bytes gone the cheaper way since the dearer one was tried
};

}  // namespace zpeek
