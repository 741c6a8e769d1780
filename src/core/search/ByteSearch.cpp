/*
 * Scans a range of match starts for those where two chosen bytes have the wanted values, either to
 * find the first one a callback accepts or to count them. findPaired and countPaired choose
 * between a byte-at-a-time loop and AVX2 templates specialised by number of pairs, and for finding
 * also by whether masks are needed. In the AVX2 paths candidates turns 32 starts into a bit mask,
 * which checkBits walks in order or a population count adds up. Starts left over at the end of the
 * range go through the scalar test, so both ways give the same answer.
 */
#include "ByteSearch.h"

#include <immintrin.h>

namespace zpeek {
namespace {

// The wanted value is compared after masking, so first and last must have no bits outside their
// masks, or the test cannot pass.
bool passes(const BytePair& p, const std::uint8_t* at) {
    return (at[p.firstAt] & p.firstMask) == p.first && (at[p.lastAt] & p.lastMask) == p.last;
}

// Tries the starts b0 + bit for the set bits of m0 (pair 0) and m1 (pair 1), in order of start and then
// pair.
std::size_t checkBits(const std::uint8_t* data, std::size_t b0, std::uint32_t m0, std::uint32_t m1,
                      CandidateCheck check, const void* context, int& k) {
    const std::uint32_t masks[2] = {m0, m1};
    // any &= any - 1 clears the lowest set bit, so starts come in rising order. With m0 = 1000 and
    // m1 = 1010 in binary, the order is start 1 with pair 1, then start 3 with pair 0, then start
    // 3 with pair 1.
    for (std::uint32_t any = m0 | m1; any; any &= any - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(any));
        for (int j = 0; j < 2; ++j)
            if ((masks[j] >> bit & 1u) && check(context, data, b0 + bit, j)) {
                k = j;
                return b0 + bit;
            }
    }
    // SIZE_MAX stands for no hit here, whereas the functions that scan a range return to.
    return SIZE_MAX;
}

// k is written only on a hit, so after a return of to it still holds what the caller put there.
std::size_t findScalar(const std::uint8_t* data, std::size_t from, std::size_t to, const BytePair* pairs,
                       int count, CandidateCheck check, const void* context, int& k) {
    for (std::size_t b = from; b < to; ++b)
        for (int j = 0; j < count; ++j)
            if (passes(pairs[j], data + b) && check(context, data, b, j)) {
                k = j;
                return b;
            }
    return to;
}

// One pair's values and masks, each byte repeated across all 32 lanes.
struct PairVectors {
    __m256i first, firstMask, last, lastMask;
};

// Bit i of the result is set where start p + i passes both tests. The loads reach 31 bytes past p
// + firstAt and p + lastAt, so the caller must make sure that all 32 starts lie below to.
template <bool Masked>
__attribute__((target("avx2"), always_inline)) inline std::uint32_t candidates(const std::uint8_t* p,
                                                                               std::size_t firstAt,
                                                                               std::size_t lastAt,
                                                                               const PairVectors& v) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + firstAt));
    __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + lastAt));
    if constexpr (Masked) {
        a = _mm256_and_si256(a, v.firstMask);
        z = _mm256_and_si256(z, v.lastMask);
    }
    const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(a, v.first), _mm256_cmpeq_epi8(z, v.last));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
}

// Count pairs and whether any byte is tested under a mask are fixed per instance, so that the loop
// keeps everything in registers.
__attribute__((target("avx2"), always_inline)) inline PairVectors vectors(const BytePair& p) {
    return {_mm256_set1_epi8(static_cast<char>(p.first)), _mm256_set1_epi8(static_cast<char>(p.firstMask)),
            _mm256_set1_epi8(static_cast<char>(p.last)), _mm256_set1_epi8(static_cast<char>(p.lastMask))};
}

template <int Count, bool Masked>
__attribute__((target("avx2"))) std::size_t findAvx2(const std::uint8_t* data, std::size_t from,
                                                     std::size_t to, const BytePair* pairs,
                                                     CandidateCheck check, const void* context, int& k) {
    // Spelled out pair by pair rather than looped over, or the compiler keeps them in memory.
    const PairVectors v0 = vectors(pairs[0]);
    // With Count 1 this is pair 0 again, which keeps the index valid; the Count == 2 branches that
    // would use it are compiled out.
    const PairVectors v1 = vectors(pairs[Count - 1]);
    const std::size_t first0 = pairs[0].firstAt, last0 = pairs[0].lastAt;
    const std::size_t first1 = pairs[Count - 1].firstAt, last1 = pairs[Count - 1].lastAt;
    std::size_t b = from;
    // Two steps of 32 at a time, so that the rare candidates cost one branch per 64 starts.
    for (; b + 64 <= to; b += 64) {
        const std::uint8_t* p = data + b;
        const std::uint32_t lo0 = candidates<Masked>(p, first0, last0, v0);
        const std::uint32_t hi0 = candidates<Masked>(p + 32, first0, last0, v0);
        std::uint32_t lo1 = 0, hi1 = 0;
        if constexpr (Count == 2) {
            lo1 = candidates<Masked>(p, first1, last1, v1);
            hi1 = candidates<Masked>(p + 32, first1, last1, v1);
        }
        if (__builtin_expect((lo0 | hi0 | lo1 | hi1) == 0, 1)) continue;
        // The lower 32 starts are checked before the upper 32, since the first accepted start has
        // to be returned. If check rejects every candidate, the loop goes on to the next 64.
        std::size_t hit = checkBits(data, b, lo0, lo1, check, context, k);
        if (hit == SIZE_MAX) hit = checkBits(data, b + 32, hi0, hi1, check, context, k);
        if (hit != SIZE_MAX) return hit;
    }
    // Fewer than 64 starts remain: for a range of 0 to 100, the loop covers 0 to 63 and this call
    // 64 to 99. It also supplies the result to when nothing is found.
    return findScalar(data, b, to, pairs, Count, check, context, k);
}

// No check is called here, so passing the byte tests is enough to be counted, and a start that
// passes both pairs counts twice.
template <int Count, bool Masked>
__attribute__((target("avx2"))) std::size_t countAvx2(const std::uint8_t* data, std::size_t from,
                                                      std::size_t to, const BytePair* pairs) {
    const PairVectors v0 = vectors(pairs[0]);
    const PairVectors v1 = vectors(pairs[Count - 1]);
    const std::size_t first0 = pairs[0].firstAt, last0 = pairs[0].lastAt;
    const std::size_t first1 = pairs[Count - 1].firstAt, last1 = pairs[Count - 1].lastAt;
    std::size_t n = 0, b = from;
    for (; b + 32 <= to; b += 32) {
        const std::uint8_t* p = data + b;
        n += static_cast<std::size_t>(__builtin_popcount(candidates<Masked>(p, first0, last0, v0)));
        if constexpr (Count == 2)
            n += static_cast<std::size_t>(__builtin_popcount(candidates<Masked>(p, first1, last1, v1)));
    }
    // The last starts, fewer than 32, one at a time.
    for (; b < to; ++b)
        for (int j = 0; j < Count; ++j) n += passes(pairs[j], data + b);
    return n;
}

// Asked once, at start-up. The AVX2 functions may only be entered when this is true, as their
// instructions fault on a processor without them.
const bool kHasAvx2 = __builtin_cpu_supports("avx2");

}  // namespace

std::size_t findPaired(const std::uint8_t* data, std::size_t from, std::size_t to, const BytePair* pairs,
                       int count, CandidateCheck check, const void* context, int& k) {
    if (from >= to) return to;
    if (!kHasAvx2) return findScalar(data, from, to, pairs, count, check, context, k);
    bool masked = false;
    // The AND of both masks is 0xFF only if each one is, so a single partial mask in either pair
    // selects the masked instance.
    for (int j = 0; j < count; ++j) masked |= (pairs[j].firstMask & pairs[j].lastMask) != 0xFF;
    // Any count other than 1 is taken as 2 from here on, so pairs must then hold two entries.
    if (count == 1)
        return masked ? findAvx2<1, true>(data, from, to, pairs, check, context, k)
                      : findAvx2<1, false>(data, from, to, pairs, check, context, k);
    return masked ? findAvx2<2, true>(data, from, to, pairs, check, context, k)
                  : findAvx2<2, false>(data, from, to, pairs, check, context, k);
}

std::size_t countPaired(const std::uint8_t* data, std::size_t from, std::size_t to, const BytePair* pairs,
                        int count) {
    if (from >= to) return 0;
    if (!kHasAvx2) {
        std::size_t n = 0;
        for (std::size_t b = from; b < to; ++b)
            for (int j = 0; j < count; ++j) n += passes(pairs[j], data + b);
        return n;
    }
    // Masks that keep every bit cost nothing to apply, so one instance serves masked and plain pairs.
    return count == 1 ? countAvx2<1, true>(data, from, to, pairs) : countAvx2<2, true>(data, from, to, pairs);
}

}  // namespace zpeek
