#include "ByteClass.h"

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

std::int64_t ByteClass::count(const std::uint8_t* p, std::size_t n) const {
    if (m_bytes.all()) return static_cast<std::int64_t>(n);
    std::int64_t in = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    if (!m_runs.empty()) {
        // A byte is in a run where its distance above the run's first value is at most the span.
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            __m128i any = _mm_setzero_si128();
            for (const Run& r : m_runs) {
                const __m128i above = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(r.first)));
                const __m128i within = _mm_min_epu8(above, _mm_set1_epi8(static_cast<char>(r.span)));
                any = _mm_or_si128(any, _mm_cmpeq_epi8(within, above));
            }
            in += std::popcount(static_cast<unsigned>(_mm_movemask_epi8(any)));
        }
    }
#endif
    for (; i < n; ++i) in += m_bytes[p[i]] ? 1 : 0;
    return in;
}

}  // namespace zpeek
