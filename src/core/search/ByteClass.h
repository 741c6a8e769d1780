#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zpeek {

// A set of byte values, as an expression of one byte class matches them: which of a text's bytes are in
// it, counted many at a time.
class ByteClass {
public:
    explicit ByteClass(const std::bitset<256>& bytes);

    bool has(std::uint8_t b) const { return m_bytes[b]; }
    const std::bitset<256>& bytes() const { return m_bytes; }
    bool all() const { return m_bytes.all(); }
    // How many of the n bytes at p are in the set.
    std::int64_t count(const std::uint8_t* p, std::size_t n) const;
    // Which of the n bytes at p are in the set, 64 a word (bit k of word w for byte 64w + k), into
    // (n + 63) / 64 words; bits past n are clear.
    void mark(const std::uint8_t* p, std::size_t n, std::uint64_t* words) const;

private:
    std::bitset<256> m_bytes;
    // The set as runs of values [first, first + span], while it has few.
    struct Run {
        std::uint8_t first = 0, span = 0;
    };
    std::vector<Run> m_runs;
    // The set by the nibbles of its bytes, where that is quicker to test than its runs and can be told.
    bool m_nibbles = false;
    std::array<std::uint8_t, 16> m_low{}, m_high{};
    // Which of the 16 bytes at p lie in the runs, a bit each.
    unsigned inRuns(const std::uint8_t* p) const;
};

}  // namespace zpeek
