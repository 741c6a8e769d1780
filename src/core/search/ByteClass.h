#pragma once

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
    // How many of the n bytes at p are in the set.
    std::int64_t count(const std::uint8_t* p, std::size_t n) const;

private:
    std::bitset<256> m_bytes;
    // The set as runs of values [first, first + span], while it has few.
    struct Run {
        std::uint8_t first = 0, span = 0;
    };
    std::vector<Run> m_runs;
};

}  // namespace zpeek
