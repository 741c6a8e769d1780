#include "StringsFinder.h"

#include <immintrin.h>

#include <algorithm>

namespace zpeek {
namespace {

constexpr std::array<bool, 256> kPrintable = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c <= 0x7E; ++c) t[static_cast<std::size_t>(c)] = true;
    t['\t'] = true;
    return t;
}();

// Bit i set where p[i] (i < n <= 64) is 0x20-0x7E or TAB.
__attribute__((target("avx2"))) std::uint64_t maskAvx2(const std::uint8_t* p) {
    const __m256i below = _mm256_set1_epi8(-33), shift = _mm256_set1_epi8(0x60), tab = _mm256_set1_epi8(9);
    std::uint64_t bits = 0;
    for (int half = 0; half < 2; ++half) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
        // 0x20-0x7E moved to -128..-34, the only values below -33.
        const __m256i in =
            _mm256_or_si256(_mm256_cmpgt_epi8(below, _mm256_add_epi8(v, shift)), _mm256_cmpeq_epi8(v, tab));
        bits |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(in))} << (32 * half);
    }
    return bits;
}

const bool kAvx2 = __builtin_cpu_supports("avx2");

std::uint64_t printableMask(const std::uint8_t* p, std::size_t n) {
    if (n == 64 && kAvx2) return maskAvx2(p);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < n; ++i) bits |= std::uint64_t{kPrintable[p[i]]} << i;
    return bits;
}

}  // namespace

StringsFinder::StringsFinder(FileHandles& files, int no, std::int64_t offset, std::int64_t length,
                             int minLength, bool utf16)
    : m_reader(files, no, offset, length, 1 << 20),
      m_min(static_cast<std::size_t>(std::max(1, minLength))),
      m_utf16(utf16) {}

bool StringsFinder::step(std::chrono::steady_clock::time_point deadline, const Found& found) {
    while (!m_reader.done()) {
        const std::int64_t fileAt = m_reader.offset() + m_reader.walked();
        const RangeReader::Piece piece = m_reader.next();
        if (!piece.bytes) {
            // Zeros end any run, and hold none.
            m_pending = -1;
            endRun(found);
        } else if (m_utf16) {
            scanUtf16(piece.bytes, static_cast<std::size_t>(piece.n), fileAt, found);
        } else {
            scanAscii(piece.bytes, static_cast<std::size_t>(piece.n), fileAt, found);
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    if (m_reader.done()) endRun(found);
    return m_reader.done();
}

void StringsFinder::endRun(const Found& found) {
    if (m_run.size() >= m_min) {
        ++m_count;
        found(m_runStart, m_run);
    }
    m_run.clear();
}

void StringsFinder::scanAscii(const std::uint8_t* bytes, std::size_t n, std::int64_t at, const Found& found) {
    // A bit a byte, set where it is printable: runs are found a word at a time, not a byte at a time.
    const std::size_t words = (n + 63) / 64;
    m_masks.assign(words + 1, 0);
    for (std::size_t w = 0; w < words; ++w)
        m_masks[w] = printableMask(bytes + w * 64, std::min<std::size_t>(64, n - w * 64));
    const std::uint64_t* m = m_masks.data();
    // The first byte at or after p that is not printable; n when none is.
    auto endOf = [&](std::size_t p) {
        for (std::size_t w = p / 64; w < words; ++w) {
            const std::uint64_t zeros =
                ~m[w] & (w == p / 64 ? ~std::uint64_t{0} << (p % 64) : ~std::uint64_t{0});
            if (zeros) return std::min(n, w * 64 + static_cast<std::size_t>(__builtin_ctzll(zeros)));
        }
        return n;
    };
    std::uint64_t before = 0;  // whether the byte before the word is in a run
    if (!m_run.empty()) {
        const std::size_t e = endOf(0);
        m_run.append(reinterpret_cast<const char*>(bytes), e);
        if (e == n) return;
        endRun(found);
        before = 1;
    }
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t starts = m[w] & ~((m[w] << 1) | before);
        before = m[w] >> 63;
        // Only starts with at least m_min printable bytes from them, where that can be told from this word
        // and the next (a shorter run that reaches the piece's end is carried after the loop).
        if (m_min <= 64 && starts) {
            // Over this word and the next, a bit stays set where the next `span` bits all are; the span
            // doubles each step, then the rest is shifted in.
            using Bits = unsigned __int128;
            Bits q = Bits{m[w]} | (Bits{m[w + 1]} << 64);
            std::size_t span = 1;
            for (; 2 * span <= m_min; span *= 2) q &= q >> span;
            if (span < m_min) q &= q >> (m_min - span);
            starts &= static_cast<std::uint64_t>(q);
        }
        while (starts) {
            const std::size_t from = w * 64 + static_cast<std::size_t>(__builtin_ctzll(starts));
            starts &= starts - 1;
            const std::size_t to = endOf(from);
            if (to == n) {
                m_runStart = at + static_cast<std::int64_t>(from);
                m_run.assign(reinterpret_cast<const char*>(bytes + from), n - from);
                return;
            }
            if (to - from >= m_min) {
                ++m_count;
                found(at + static_cast<std::int64_t>(from),
                      std::string_view(reinterpret_cast<const char*>(bytes + from), to - from));
            }
        }
    }
    // A run too short to count so far that reaches the piece's end may go on in the next one.
    if (n > 0 && kPrintable[bytes[n - 1]]) {
        std::size_t from = n - 1;
        while (from > 0 && kPrintable[bytes[from - 1]]) --from;
        m_runStart = at + static_cast<std::int64_t>(from);
        m_run.assign(reinterpret_cast<const char*>(bytes + from), n - from);
    }
}

void StringsFinder::scanUtf16(const std::uint8_t* bytes, std::size_t n, std::int64_t at, const Found& found) {
    // Characters are pairs from wherever a run starts; a pair that is not one ends the run, and the search
    // goes on from the pair's second byte.
    auto isChar = [](std::uint8_t low, std::uint8_t high) { return high == 0 && kPrintable[low]; };
    std::size_t i = 0;
    if (m_pending >= 0 && n > 0) {
        const auto low = static_cast<std::uint8_t>(m_pending);
        m_pending = -1;
        if (isChar(low, bytes[0])) {
            if (m_run.empty()) m_runStart = at - 1;
            m_run += static_cast<char>(low);
            i = 1;
        } else {
            endRun(found);
        }
    }
    while (i < n) {
        if (i + 1 == n) {
            m_pending = bytes[i];
            return;
        }
        if (isChar(bytes[i], bytes[i + 1])) {
            if (m_run.empty()) m_runStart = at + static_cast<std::int64_t>(i);
            m_run += static_cast<char>(bytes[i]);
            i += 2;
        } else {
            endRun(found);
            ++i;
        }
    }
}

}  // namespace zpeek
