#include "ByteCounts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zpeek {

void ByteCounts::add(const std::uint8_t* bytes, std::size_t n) {
    // Four tables, so that runs of one value do not wait on one counter; folded in at the end.
    while (n > 0) {
        const std::size_t part = n < (std::size_t{1} << 30) ? n : std::size_t{1} << 30;
        std::uint32_t t[4][256] = {};
        std::size_t i = 0;
        for (; i + 8 <= part; i += 8) {
            ++t[0][bytes[i]], ++t[1][bytes[i + 1]], ++t[2][bytes[i + 2]], ++t[3][bytes[i + 3]];
            ++t[0][bytes[i + 4]], ++t[1][bytes[i + 5]], ++t[2][bytes[i + 6]], ++t[3][bytes[i + 7]];
        }
        for (; i < part; ++i) ++t[0][bytes[i]];
        for (std::size_t b = 0; b < 256; ++b)
            m_counts[b] += std::uint64_t{t[0][b]} + t[1][b] + t[2][b] + t[3][b];
        bytes += part;
        n -= part;
    }
}

void ByteCounts::merge(const ByteCounts& other) {
    for (std::size_t b = 0; b < 256; ++b) m_counts[b] += other.m_counts[b];
}

std::uint64_t ByteCounts::total() const {
    std::uint64_t sum = 0;
    for (const std::uint64_t c : m_counts) sum += c;
    return sum;
}

double ByteCounts::entropy() const {
    const double all = static_cast<double>(total());
    if (all == 0) return 0;
    double bits = 0;
    for (const std::uint64_t c : m_counts) {
        if (c == 0) continue;
        const double p = static_cast<double>(c) / all;
        bits -= p * std::log2(p);
    }
    return bits < 0 ? 0 : bits;
}

std::uint64_t ByteCounts::printable() const {
    std::uint64_t sum = m_counts['\t'] + m_counts['\n'] + m_counts['\r'];
    for (std::size_t b = 0x20; b <= 0x7E; ++b) sum += m_counts[b];
    return sum;
}

std::uint64_t ByteCounts::high() const {
    std::uint64_t sum = 0;
    for (std::size_t b = 0x80; b <= 0xFF; ++b) sum += m_counts[b];
    return sum;
}

StretchKind classify(const ByteCounts& counts, bool allHole) {
    if (allHole) return StretchKind::Hole;
    const double all = static_cast<double>(counts.total());
    if (all == 0) return StretchKind::Hole;
    if (static_cast<double>(counts.count(0)) >= 0.95 * all) return StretchKind::Zeros;
    if (static_cast<double>(counts.printable()) >= 0.9 * all) return StretchKind::Text;
    // Compressed and encrypted data come close to 8 bits a byte; machine code and tables stay well below.
    // Fewer than 256 bytes cannot reach 8 bits (n bytes hold at most log2 n), so the bar comes down with
    // them.
    if (counts.entropy() >= 7.2 * std::min(1.0, std::log2(all) / 8)) return StretchKind::Random;
    return StretchKind::Binary;
}

const char* kindName(StretchKind kind) {
    switch (kind) {
        case StretchKind::Hole:
            return "hole";
        case StretchKind::Zeros:
            return "zeros";
        case StretchKind::Text:
            return "text";
        case StretchKind::Random:
            return "random";
        case StretchKind::Binary:
            return "binary";
    }
    return "binary";
}

}  // namespace zpeek
