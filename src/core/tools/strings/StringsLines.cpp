#include "StringsLines.h"

#include <array>
#include <charconv>
#include <cstring>
#include <vector>

namespace zpeek {
namespace {

// The most a line takes besides its characters: 20 digits, a space, a newline, and the spare bytes of
// the 8-byte and 16-byte stores that write it.
constexpr std::size_t kOverhead = 64;

// The eight decimal digits of v < 10^8, one a byte in the order they are written, as numbers 0-9: the
// halves, quarters and digits are split off in the lanes of one word at a time.
[[gnu::always_inline]] inline std::uint64_t eightDigits(std::uint64_t v) {
    std::uint64_t y = v / 10000 | (v % 10000) << 32;
    const std::uint64_t hundreds = ((y * 10486) >> 20) & 0x0000007F0000007FULL;
    y = hundreds | (y - hundreds * 100) << 16;
    const std::uint64_t tens = ((y * 103) >> 10) & 0x000F000F000F000FULL;
    return tens | (y - tens * 10) << 8;
}

// How many decimal digits v has: from its bit length, then one comparison.
[[gnu::always_inline]] inline int decimalDigits(std::uint64_t v) {
    static constexpr auto kPowers = [] {
        std::array<std::uint64_t, 20> t{};
        t[0] = 1;
        for (std::size_t i = 1; i < t.size(); ++i) t[i] = t[i - 1] * 10;
        return t;
    }();
    // v | 1 has as many digits as v (a power of ten is even), and 0 counts as one digit.
    const std::uint64_t w = v | 1;
    const int t = ((64 - __builtin_clzll(w)) * 1233) >> 12;
    return t + 1 - (w < kPowers[static_cast<std::size_t>(t)] ? 1 : 0);
}

// Writes v right-aligned in at least 7 columns and returns the end; p needs 24 bytes of room. Where the
// next line starts depends only on the count of digits, not on working them out.
[[gnu::always_inline]] inline char* offsetField(char* p, std::uint64_t v) {
    constexpr std::uint64_t kZeros = 0x3030303030303030ULL, kSpaces = 0x2020202020202020ULL;
    const int digits = decimalDigits(v);
    if (digits <= 8) {
        // Bytes before the first digit (the last one counts, for 0) become spaces.
        const int lead = 8 - digits;
        const std::uint64_t blank = lead ? ~std::uint64_t{0} >> (64 - 8 * lead) : 0;
        const std::uint64_t text = ((eightDigits(v) | kZeros) & ~blank) | (kSpaces & blank);
        // Eight digits take eight columns, fewer take seven: the first blank is dropped.
        const int skip = digits == 8 ? 0 : 1;
        const std::uint64_t field = text >> (8 * skip);
        std::memcpy(p, &field, 8);
        return p + 8 - skip;
    }
    if (digits <= 16) {
        const int lead = 16 - digits;
        const std::uint64_t high = (eightDigits(v / 100000000) | kZeros) >> (8 * lead);
        const std::uint64_t low = eightDigits(v % 100000000) | kZeros;
        std::memcpy(p, &high, 8);
        std::memcpy(p + 8 - lead, &low, 8);
        return p + digits;
    }
    return std::to_chars(p, p + 24, v).ptr;
}

}  // namespace

void appendStringsLine(std::string& out, std::int64_t offset, std::string_view text) {
    const std::size_t used = out.size();
    out.resize(used + text.size() + kOverhead);
    char* p = offsetField(out.data() + used, static_cast<std::uint64_t>(offset));
    *p++ = ' ';
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = '\n';
    out.resize(static_cast<std::size_t>(p - out.data()));
}

std::size_t appendStringsLines(std::vector<char>& out, std::size_t used, std::int64_t base, const char* bytes,
                               const std::uint32_t* starts, const std::uint32_t* ends, std::size_t count) {
    // The last four digits of each number from a table; the digits before them are the same for ten
    // thousand bytes on end, so they are worked out again only when they change.
    static const auto kFours = [] {
        std::vector<std::uint32_t> t(10000);
        for (std::uint32_t v = 0; v < t.size(); ++v) {
            const char four[4] = {static_cast<char>('0' + v / 1000), static_cast<char>('0' + v / 100 % 10),
                                  static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
            std::memcpy(&t[v], four, 4);
        }
        return t;
    }();
    std::size_t need = used + count * kOverhead;
    for (std::size_t i = 0; i < count; ++i) need += ends[i] - starts[i];
    // With room to spare, so that a buffer reused for many segments is seldom grown (and filled) again.
    if (out.size() < need) out.resize(need + need / 2);
    char* p = out.data() + used;
    std::uint64_t high = ~std::uint64_t{0}, highText = 0;
    int highDigits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto v = static_cast<std::uint64_t>(base + starts[i]);
        // Eight digits or more need no padding; up to twelve, the digits before the last four fit a word.
        if (v >= 10000000 && v < 1000000000000ULL) {
            const std::uint64_t h = v / 10000;
            if (h != high) {
                high = h;
                highDigits = decimalDigits(h);
                highText = (eightDigits(h) | 0x3030303030303030ULL) >> (8 * (8 - highDigits));
            }
            std::memcpy(p, &highText, 8);
            p += highDigits;
            std::memcpy(p, &kFours[v - h * 10000], 4);
            p += 4;
        } else {
            p = offsetField(p, v);
        }
        *p++ = ' ';
        const std::size_t n = ends[i] - starts[i];
        for (std::size_t k = 0; k < n; k += 16) std::memcpy(p + k, bytes + starts[i] + k, 16);
        p += n;
        *p++ = '\n';
    }
    return static_cast<std::size_t>(p - out.data());
}

}  // namespace zpeek
