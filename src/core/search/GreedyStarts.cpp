#include "GreedyStarts.h"

#include <algorithm>
#include <bit>

namespace zpeek {

GreedyStarts::GreedyStarts(std::int64_t n) : m_n(std::max<std::int64_t>(1, n)), m_steps(8) {
    for (int covered = 0; covered < 8; ++covered)
        for (int bits = 0; bits < 256; ++bits) {
            Step& s = m_steps[static_cast<std::size_t>(covered)][static_cast<std::size_t>(bits)];
            std::int64_t left = covered;  // places still covered by the last match taken
            for (int b = 0; b < 8; ++b) {
                if (left > 0) {
                    --left;
                } else if (bits >> b & 1) {
                    ++s.count;
                    s.last = static_cast<std::int8_t>(b);
                    left = m_n - 1;
                }
            }
        }
}

GreedyStarts::Taken GreedyStarts::pairs(const std::uint64_t* words, std::int64_t from, std::int64_t to) {
    // Matches of two bytes: in each run of starts side by side, those an even number of places from the
    // run's first. A run that begins at an odd place is found by adding its first bit to the word, which
    // carries through the run and so covers it.
    constexpr std::uint64_t kEven = 0x5555555555555555;
    Taken t;
    bool inRun = false, oddRun = false;  // the last word's last place began a run, and at an odd place
    for (std::int64_t at = from & ~std::int64_t{63}; at < to; at += 64) {
        std::uint64_t word = words[at / 64];
        if (at < from) word &= ~std::uint64_t{0} << (from - at);
        if (to - at < 64) word &= (std::uint64_t{1} << (to - at)) - 1;
        const std::uint64_t goesOn = inRun ? word & 1 : 0;
        const std::uint64_t firsts = word & ~(word << 1) & ~goesOn;
        const std::uint64_t odd = (firsts & ~kEven) | (oddRun ? goesOn : 0);
        const std::uint64_t oddRuns = ((word + odd) ^ word) & word;
        const std::uint64_t taken = word & (kEven ^ oddRuns);
        if (taken) {
            t.count += std::popcount(taken);
            t.last = at + 63 - std::countl_zero(taken);
        }
        inRun = word >> 63;
        if (inRun && firsts) oddRun = (63 - std::countl_zero(firsts)) & 1;
    }
    return t;
}

GreedyStarts::Taken GreedyStarts::take(const std::uint64_t* words, std::int64_t from, std::int64_t to) const {
    if (m_n == 2) return pairs(words, from, to);
    Taken t;
    std::int64_t covered = 0;  // places from at on that the last match taken covers
    for (std::int64_t at = from & ~std::int64_t{63}; at < to; at += 64) {
        std::uint64_t word = words[at / 64];
        if (at < from) word &= ~std::uint64_t{0} << (from - at);
        if (to - at < 64) word &= (std::uint64_t{1} << (to - at)) - 1;
        if (word == 0 || covered >= 64) {
            covered = std::max<std::int64_t>(0, covered - 64);
            continue;
        }
        if (word == ~std::uint64_t{0}) {  // every place a start: one each n from the first not covered
            const std::int64_t picks = (64 - covered + m_n - 1) / m_n;
            t.count += picks;
            t.last = at + covered + (picks - 1) * m_n;
            covered = t.last + m_n - (at + 64);
            continue;
        }
        for (int b = 0; b < 64; b += 8) {
            if (covered >= 8) {
                covered -= 8;
                continue;
            }
            const Step& s = m_steps[static_cast<std::size_t>(covered)][word >> b & 0xff];
            if (s.count) {
                t.count += s.count;
                t.last = at + b + s.last;
                covered = std::max<std::int64_t>(0, m_n - 8 + s.last);
            } else {
                covered = 0;
            }
        }
    }
    return t;
}

}  // namespace zpeek
