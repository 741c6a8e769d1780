#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zpeek {

// How many of each of the 256 byte values some bytes hold, and what that tells of them.
class ByteCounts {
public:
    // Counts bytes[0, n).
    void add(const std::uint8_t* bytes, std::size_t n);
    // Counts n zero bytes (a hole) without looking at any.
    void addZeros(std::int64_t n) { m_counts[0] += static_cast<std::uint64_t>(n); }
    void merge(const ByteCounts& other);

    std::uint64_t count(int value) const { return m_counts[static_cast<std::size_t>(value)]; }
    std::uint64_t total() const;
    // Shannon entropy in bits per byte, 0 to 8; 0 for no bytes.
    double entropy() const;
    // Printable: the characters 0x20-0x7E, TAB, LF and CR. High: 0x80-0xFF.
    std::uint64_t printable() const;
    std::uint64_t high() const;

private:
    std::array<std::uint64_t, 256> m_counts{};
};

// What a stretch of a file holds, as the overview map colours it.
enum class StretchKind { Hole, Zeros, Text, Random, Binary };

// The kind of a stretch with these counts: Hole when none of it is data, Zeros when nearly all its bytes
// are 0, Text when nearly all are printable, Random when its entropy is that of compressed or encrypted
// data (for a stretch of fewer than 256 bytes, measured against the most its length allows), Binary
// otherwise.
StretchKind classify(const ByteCounts& counts, bool allHole);
// "hole", "zeros", "text", "random", "binary".
const char* kindName(StretchKind kind);

}  // namespace zpeek
