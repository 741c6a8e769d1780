#include "ByteClass.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zpeek {
namespace {

// Beyond this many runs a byte at a time costs less than a test of each run.
constexpr std::size_t kMostRuns = 6;

}  // namespace

ByteClass::ByteClass(const std::bitset<256>& bytes) : m_bytes(bytes) {
    for (unsigned v = 0; v < 256;) {
        if (!bytes[v]) {
            ++v;
            continue;
        }
        unsigned last = v;
        while (last + 1 < 256 && bytes[last + 1]) ++last;
        m_runs.push_back({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(last - v)});
        v = last + 1;
    }
    if (m_runs.size() > kMostRuns) m_runs.clear();
}

#if defined(__SSE2__)
unsigned ByteClass::inRuns(const std::uint8_t* p) const {
    // A byte is in a run where its distance above the run's first value is at most the span.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i any = _mm_setzero_si128();
    for (const Run& r : m_runs) {
        const __m128i above = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(r.first)));
        const __m128i within = _mm_min_epu8(above, _mm_set1_epi8(static_cast<char>(r.span)));
        any = _mm_or_si128(any, _mm_cmpeq_epi8(within, above));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(any));
}
#endif

std::int64_t ByteClass::count(const std::uint8_t* p, std::size_t n) const {
    if (m_bytes.all()) return static_cast<std::int64_t>(n);
    std::int64_t in = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (!m_runs.empty()) {
        for (; i + 16 <= n; i += 16) {
            in += std::popcount(inRuns(p + i));
        }
    }
#endif
    for (; i < n; ++i) in += m_bytes[p[i]] ? 1 : 0;
    return in;
}

void ByteClass::mark(const std::uint8_t* p, std::size_t n, std::uint64_t* words) const {
    const std::size_t whole = n / 64;
    std::size_t w = 0;
    if (m_bytes.all()) {
        std::fill(words, words + whole, ~std::uint64_t{0});
        w = whole;
    }
#if defined(__SSE2__)
    if (!m_runs.empty())
        for (; w < whole; ++w) {
            std::uint64_t bits = 0;
            for (int part = 0; part < 4; ++part)
                bits |= static_cast<std::uint64_t>(inRuns(p + 64 * w + 16 * part)) << (16 * part);
            words[w] = bits;
        }
#endif
    for (; 64 * w < n; ++w) {
        std::uint64_t bits = 0;
        const std::size_t end = std::min<std::size_t>(64, n - 64 * w);
        for (std::size_t k = 0; k < end; ++k)
            if (m_bytes[p[64 * w + k]]) bits |= std::uint64_t{1} << k;
        words[w] = bits;
    }
}

}  // namespace zpeek
