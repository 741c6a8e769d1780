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

__attribute__((always_inline)) inline GreedyStarts::Taken GreedyStarts::pairs(const std::uint64_t* words,
                                                                              std::int64_t from,
                                                                              std::int64_t to) {
    // Matches of two bytes: in each run of starts side by side, those an even number of places from the
    // run's first. A run that begins at an odd place is found by adding its first bit to the words as one
    // long number: the carry runs through the run, into the next word where the run goes on.
    constexpr std::uint64_t kEven = 0x5555555555555555;
    Taken t;
    std::uint64_t before = 0;  // the last word's bits
    bool carry = false;
    std::uint64_t lastTaken = 0;
    std::int64_t lastAt = 0;
    for (std::int64_t at = from & ~std::int64_t{63}; at < to; at += 64) {
        std::uint64_t word = words[at / 64];
        if (at < from) word &= ~std::uint64_t{0} << (from - at);
        if (to - at < 64) word &= (std::uint64_t{1} << (to - at)) - 1;
        const std::uint64_t firsts = word & ~((word << 1) | (before >> 63));
        std::uint64_t sum = 0;
        const bool over = __builtin_add_overflow(word, firsts & ~kEven, &sum);
        carry = __builtin_add_overflow(sum, std::uint64_t{carry}, &sum) || over;
        const std::uint64_t taken = word & (kEven ^ ((sum ^ word) & word));
        t.count += std::popcount(taken);
        // No branch on the bits, which random bytes leave to chance.
        lastAt = taken ? at : lastAt;
        lastTaken = taken ? taken : lastTaken;
        before = word;
    }
    if (lastTaken) t.last = lastAt + 63 - std::countl_zero(lastTaken);
    return t;
}

__attribute__((always_inline)) inline GreedyStarts::Taken GreedyStarts::takeAll(const std::uint64_t* words,
                                                                                std::int64_t from,
                                                                                std::int64_t to) const {
    // Below this many starts in a word, rounds over its bits cost less than the table's eight steps.
    constexpr int kFewStarts = 12;
    // The places up to n - 1 after one of x's, by shifts that double what they cover.
    const auto after = [reach = m_n - 1](std::uint64_t x) {
        if (reach == 0) return std::uint64_t{0};
        std::uint64_t r = x << 1;
        std::int64_t covers = 1;
        for (; 2 * covers <= reach; covers *= 2) r |= r << covers;
        return covers < reach ? r | r << (reach - covers) : r;
    };
    if (m_n == 2) return pairs(words, from, to);
    Taken t;
    std::int64_t covered = 0;  // places from at on that the last match taken covers
    for (std::int64_t at = from & ~std::int64_t{63}; at < to; at += 64) {
        std::uint64_t word = words[at / 64];
        if (at < from) word &= ~std::uint64_t{0} << (from - at);
        if (to - at < 64) word &= (std::uint64_t{1} << (to - at)) - 1;
        if (covered >= 64) {
            covered -= 64;
            continue;
        }
        if (word == ~std::uint64_t{0}) {
            // Every place a start through this word and the whole ones after it like it: one each n from
            // the first not covered, with one division for them all.
            std::int64_t end = at + 64;
            while (end + 64 <= to && words[end / 64] == ~std::uint64_t{0}) end += 64;
            const std::int64_t first = at + covered;
            const std::int64_t picks = (end - first + m_n - 1) / m_n;
            t.count += picks;
            t.last = first + (picks - 1) * m_n;
            covered = t.last + m_n - end;
            at = end - 64;
            continue;
        }
        if (std::popcount(word) <= kFewStarts) {
            // A start with none undecided or taken in the n - 1 places before it is taken, and the starts
            // its match covers are not; each round decides at least the first start left undecided.
            word &= ~std::uint64_t{0} << covered;
            std::uint64_t taken = 0, undecided = word;
            if ((word & after(word)) == 0) {  // no two starts closer than n: every one is taken
                taken = word;
                undecided = 0;
            }
            const auto round = [&] {
                const std::uint64_t now = undecided & ~after(undecided | taken);
                taken |= now;
                undecided &= ~now & ~after(now);
            };
            while (undecided) round();
            // A word of no start takes this way too, with no branch on whether it has one.
            t.count += std::popcount(taken);
            const std::int64_t last = at + 63 - std::countl_zero(taken | 1);
            t.last = taken ? last : t.last;
            covered = taken ? std::max<std::int64_t>(0, last + m_n - (at + 64)) : 0;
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

// The walk compiled twice: with the processor's bit count where it has one (Debian's baseline has none, and
// counts bits by a call), and without.
__attribute__((target("popcnt"))) GreedyStarts::Taken GreedyStarts::takeCounting(const std::uint64_t* words,
                                                                                 std::int64_t from,
                                                                                 std::int64_t to) const {
    return takeAll(words, from, to);
}

GreedyStarts::Taken GreedyStarts::take(const std::uint64_t* words, std::int64_t from, std::int64_t to) const {
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    return popcnt ? takeCounting(words, from, to) : takeAll(words, from, to);
}

}  // namespace zpeek
