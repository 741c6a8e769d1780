#include "ByteClass.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zpeek {
namespace {

// Beyond this many runs a byte at a time costs less than a test of each run.
constexpr std::size_t kMostRuns = 6;

// Tables by which a byte is in the set where low[its low nibble] & high[its high nibble] is not 0: each
// bit stands for one of the sets of low nibbles that a high nibble's sixteen values hold. False where
// there are more than eight such sets.
bool nibbleTables(const std::bitset<256>& bytes, std::array<std::uint8_t, 16>& low,
                  std::array<std::uint8_t, 16>& high) {
    low.fill(0);
    high.fill(0);
    std::vector<std::uint16_t> rows;  // the sets met so far, by bit
    for (unsigned h = 0; h < 16; ++h) {
        std::uint16_t row = 0;
        for (unsigned l = 0; l < 16; ++l)
            if (bytes[16 * h + l]) row |= static_cast<std::uint16_t>(1u << l);
        if (row == 0) continue;
        auto at = std::find(rows.begin(), rows.end(), row);
        if (at == rows.end()) {
            if (rows.size() == 8) return false;
            rows.push_back(row);
            at = rows.end() - 1;
        }
        const auto bit = static_cast<std::uint8_t>(1u << (at - rows.begin()));
        high[h] |= bit;
        for (unsigned l = 0; l < 16; ++l)
            if (row >> l & 1) low[l] |= bit;
    }
    return true;
}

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
    m_nibbles = m_runs.size() > 2 && nibbleTables(bytes, m_low, m_high);
    if (m_runs.size() > kMostRuns) m_runs.clear();
}

#if defined(__SSE2__)
namespace {

// Bytes of 0xff where the 16 bytes at p lie in runs, 0 elsewhere: a byte is in a run where its distance
// above the run's first value is at most the span.
template <typename Runs>
__m128i inRunsMask(const Runs& runs, const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i any = _mm_setzero_si128();
    for (const auto& r : runs) {
        const __m128i above = _mm_sub_epi8(v, _mm_set1_epi8(static_cast<char>(r.first)));
        const __m128i within = _mm_min_epu8(above, _mm_set1_epi8(static_cast<char>(r.span)));
        any = _mm_or_si128(any, _mm_cmpeq_epi8(within, above));
    }
    return any;
}

#if defined(__x86_64__)
// The same a register of 32 bytes at a time, where the processor has AVX2.
template <typename Runs>
__attribute__((target("avx2"), always_inline)) inline __m256i inRunsMask32(const Runs& runs,
                                                                           const std::uint8_t* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i any = _mm256_setzero_si256();
    for (const auto& r : runs) {
        const __m256i above = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(r.first)));
        const __m256i within = _mm256_min_epu8(above, _mm256_set1_epi8(static_cast<char>(r.span)));
        any = _mm256_or_si256(any, _mm256_cmpeq_epi8(within, above));
    }
    return any;
}

// Bytes of 0xff where the 32 bytes at p are in the set its nibble tables describe: a byte is in it where
// the bits its low nibble and its high nibble look up share one.
__attribute__((target("avx2"), always_inline)) inline __m256i inNibblesMask32(__m256i low, __m256i high,
                                                                              const std::uint8_t* p) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i lows = _mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble));
    const __m256i highs = _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    const __m256i none = _mm256_cmpeq_epi8(_mm256_and_si256(lows, highs), _mm256_setzero_si256());
    return _mm256_xor_si256(none, _mm256_set1_epi8(-1));
}

// The bytes of the set among the 32 at p: by its nibble tables (low, high) or by its runs.
template <bool Nibbles, typename Runs>
__attribute__((target("avx2"), always_inline)) inline __m256i in32(const Runs& runs, __m256i low,
                                                                   __m256i high, const std::uint8_t* p) {
    if constexpr (Nibbles)
        return inNibblesMask32(low, high, p);
    else
        return inRunsMask32(runs, p);
}

__attribute__((target("avx2"), always_inline)) inline __m256i table32(const std::uint8_t* table) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

template <bool Nibbles, typename Runs>
__attribute__((target("avx2"))) std::int64_t countAvx2(const Runs& runs, const std::uint8_t* lowTable,
                                                       const std::uint8_t* highTable, const std::uint8_t* p,
                                                       std::size_t n, std::size_t& i) {
    const __m256i low = table32(lowTable), high = table32(highTable);
    std::int64_t in = 0;
    while (i + 32 <= n) {
        const std::size_t blocks = std::min<std::size_t>(255, (n - i) / 32);
        __m256i lanes = _mm256_setzero_si256();
        for (std::size_t b = 0; b < blocks; ++b, i += 32)
            lanes = _mm256_sub_epi8(lanes, in32<Nibbles>(runs, low, high, p + i));
        const __m256i sums = _mm256_sad_epu8(lanes, _mm256_setzero_si256());
        in += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) + _mm256_extract_epi64(sums, 2) +
              _mm256_extract_epi64(sums, 3);
    }
    return in;
}

template <bool Nibbles, typename Runs>
__attribute__((target("avx2"))) void markAvx2(const Runs& runs, const std::uint8_t* lowTable,
                                              const std::uint8_t* highTable, const std::uint8_t* p,
                                              std::size_t whole, std::uint64_t* words) {
    const __m256i low = table32(lowTable), high = table32(highTable);
    for (std::size_t w = 0; w < whole; ++w) {
        const auto first =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(in32<Nibbles>(runs, low, high, p + 64 * w)));
        const auto second =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(in32<Nibbles>(runs, low, high, p + 64 * w + 32)));
        words[w] = first | static_cast<std::uint64_t>(second) << 32;
    }
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

}  // namespace

unsigned ByteClass::inRuns(const std::uint8_t* p) const {
    return static_cast<unsigned>(_mm_movemask_epi8(inRunsMask(m_runs, p)));
}
#endif

std::int64_t ByteClass::count(const std::uint8_t* p, std::size_t n) const {
    if (m_bytes.all()) return static_cast<std::int64_t>(n);
    std::int64_t in = 0;
    std::size_t i = 0;
#if defined(__x86_64__)
    if (kHasAvx2 && m_nibbles)
        in += countAvx2<true>(m_runs, m_low.data(), m_high.data(), p, n, i);
    else if (kHasAvx2 && !m_runs.empty())
        in += countAvx2<false>(m_runs, m_low.data(), m_high.data(), p, n, i);
#endif
#if defined(__SSE2__)
    if (!m_runs.empty()) {
        // Each byte's lane counts its matches (a mask of 0xff is -1), up to 255 blocks before the lanes
        // are summed, so no bit is counted one by one.
        while (i + 16 <= n) {
            const std::size_t blocks = std::min<std::size_t>(255, (n - i) / 16);
            __m128i lanes = _mm_setzero_si128();
            for (std::size_t b = 0; b < blocks; ++b, i += 16)
                lanes = _mm_sub_epi8(lanes, inRunsMask(m_runs, p + i));
            const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
            in += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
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
#if defined(__x86_64__)
    if (kHasAvx2 && m_nibbles) {
        markAvx2<true>(m_runs, m_low.data(), m_high.data(), p, whole, words);
        w = whole;
    } else if (kHasAvx2 && !m_runs.empty()) {
        markAvx2<false>(m_runs, m_low.data(), m_high.data(), p, whole, words);
        w = whole;
    }
#endif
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
