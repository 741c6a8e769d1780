/*
 * Looks for the lowest start in [from, to) where one of up to two byte pairs matches and the
 * caller's check agrees. findPaired picks a loop by processor, pair count and masking. The AVX2
 * loop turns 64 starts at a time into bit masks, checkBits runs the costly check on the set bits,
 * and findScalar handles the tail, or the whole range without AVX2. A hit returns its start and
 * puts the pair's index in k; a miss returns to and leaves k alone.
 */
#include "ByteSearch.h"

#include <immintrin.h>

namespace zpeek {
namespace {

// The data is masked but the expected value is not, so first and last must hold no bits outside
// their masks, or the pair can never match.
bool passes(const BytePair& p, const std::uint8_t* at) {
    return (at[p.firstAt] & p.firstMask) == p.first && (at[p.lastAt] & p.lastMask) == p.last;
}

// Tries the starts b0 + bit for the set bits of masks[k], in order of start and then pair.
std::size_t checkBits(const std::uint8_t* data, std::size_t b0, const std::uint32_t* masks, int count,
                      CandidateCheck check, const void* context, int& k) {
    std::uint32_t any = masks[0] | (count > 1 ? masks[1] : 0);
    // Clearing the lowest set bit moves on to the next start: 0b10100 gives bit 2, then bit 4.
    for (; any; any &= any - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctz(any));
        for (int j = 0; j < count; ++j)
            if ((masks[j] >> bit & 1u) && check(context, data, b0 + bit, j)) {
                k = j;
                return b0 + bit;
            }
    }
    // No start can have this value, so it marks a miss without clashing with a hit at 0.
    return SIZE_MAX;
}

// The limit to bounds the starts, not the bytes read: data must stay readable up to the larger
// pair offset past the last start.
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

struct PairVectors {
    __m256i first, firstMask, last, lastMask;
};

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
    // Bit i is set when both bytes of the start p + i match, so one mask answers for 32 starts.
    const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi8(a, v.first), _mm256_cmpeq_epi8(z, v.last));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(hit));
}

// Count pairs and whether any byte is tested under a mask are fixed per instance, so that the loop
// keeps everything in registers.
template <int Count, bool Masked>
__attribute__((target("avx2"))) std::size_t findAvx2(const std::uint8_t* data, std::size_t from,
                                                     std::size_t to, const BytePair* pairs,
                                                     CandidateCheck check, const void* context, int& k) {
    PairVectors v[Count];
    std::size_t firstAt[Count], lastAt[Count];
    for (int j = 0; j < Count; ++j) {
        v[j] = {_mm256_set1_epi8(static_cast<char>(pairs[j].first)),
                _mm256_set1_epi8(static_cast<char>(pairs[j].firstMask)),
                _mm256_set1_epi8(static_cast<char>(pairs[j].last)),
                _mm256_set1_epi8(static_cast<char>(pairs[j].lastMask))};
        firstAt[j] = pairs[j].firstAt;
        lastAt[j] = pairs[j].lastAt;
    }
    std::size_t b = from;
    // Two steps of 32 at a time, so that the rare candidates cost one branch per 64 starts.
    for (; b + 64 <= to; b += 64) {
        std::uint32_t lo[2] = {0, 0}, hi[2] = {0, 0};
        std::uint32_t any = 0;
        for (int j = 0; j < Count; ++j) {
            lo[j] = candidates<Masked>(data + b, firstAt[j], lastAt[j], v[j]);
            hi[j] = candidates<Masked>(data + b + 32, firstAt[j], lastAt[j], v[j]);
            any |= lo[j] | hi[j];
        }
        if (__builtin_expect(any == 0, 1)) continue;
        std::size_t hit = checkBits(data, b, lo, Count, check, context, k);
        // The upper half is tried only after the lower half has failed, which keeps the result the
        // lowest start.
        if (hit == SIZE_MAX) hit = checkBits(data, b + 32, hi, Count, check, context, k);
        if (hit != SIZE_MAX) return hit;
    }
    // Fewer than 64 starts remain here. From 0 to 150, the loop covers 0 to 127 and this call 128
    // to 149.
    return findScalar(data, b, to, pairs, Count, check, context, k);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");

}  // namespace

std::size_t findPaired(const std::uint8_t* data, std::size_t from, std::size_t to, const BytePair* pairs,
                       int count, CandidateCheck check, const void* context, int& k) {
    if (from >= to) return to;
    if (!kHasAvx2) return findScalar(data, from, to, pairs, count, check, context, k);
    bool masked = false;
    // The AND is 0xFF only when both masks are: 0xDF and 0xFF give 0xDF, so one partial mask
    // selects the masked loop for all pairs.
    for (int j = 0; j < count; ++j) masked |= (pairs[j].firstMask & pairs[j].lastMask) != 0xFF;
    if (count == 1)
        return masked ? findAvx2<1, true>(data, from, to, pairs, check, context, k)
                      : findAvx2<1, false>(data, from, to, pairs, check, context, k);
    // Any count but 1 lands here and two pairs are read, so count must be 1 or 2.
    return masked ? findAvx2<2, true>(data, from, to, pairs, check, context, k)
                  : findAvx2<2, false>(data, from, to, pairs, check, context, k);
}

}  // namespace zpeek
