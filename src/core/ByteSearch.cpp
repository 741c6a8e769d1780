#include "ByteSearch.h"

#include <immintrin.h>

#include <cstring>

namespace zpeek {
namespace {

// The candidates in one 32-byte step at i: positions whose first and last bytes match.
__attribute__((target("avx2"))) inline std::uint32_t candidates(const std::uint8_t* p, std::size_t lastAt,
                                                                __m256i first, __m256i last) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + lastAt));
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
}

__attribute__((target("avx2"))) const std::uint8_t* findAvx2(const std::uint8_t* hay, std::size_t n,
                                                             const std::uint8_t* needle, std::size_t m) {
    const __m256i first = _mm256_set1_epi8(static_cast<char>(needle[0]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(needle[m - 1]));
    const std::size_t starts = n - m + 1;  // positions a match can start at
    auto verify = [&](std::size_t base, std::uint32_t mask) -> const std::uint8_t* {
        for (; mask; mask &= mask - 1) {
            const std::size_t at = base + static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(hay + at + 1, needle + 1, m > 2 ? m - 2 : 0) == 0) return hay + at;
        }
        return nullptr;
    };
    std::size_t i = 0;
    // Two steps at a time, so that the rare candidates cost one branch per 64 bytes.
    for (; i + 64 <= starts; i += 64) {
        const std::uint32_t lo = candidates(hay + i, m - 1, first, last);
        const std::uint32_t hi = candidates(hay + i + 32, m - 1, first, last);
        if ((lo | hi) == 0) continue;
        if (const auto* hit = verify(i, lo)) return hit;
        if (const auto* hit = verify(i + 32, hi)) return hit;
    }
    for (; i + 32 <= starts; i += 32)
        if (const auto* hit = verify(i, candidates(hay + i, m - 1, first, last))) return hit;
    const void* rest = memmem(hay + i, n - i, needle, m);
    return static_cast<const std::uint8_t*>(rest);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");

}  // namespace

const std::uint8_t* findBytes(const std::uint8_t* hay, std::size_t n, const std::uint8_t* needle,
                              std::size_t m) {
    if (m > n) return nullptr;
    if (m == 1) return static_cast<const std::uint8_t*>(std::memchr(hay, needle[0], n));
    if (kHasAvx2) return findAvx2(hay, n, needle, m);
    return static_cast<const std::uint8_t*>(memmem(hay, n, needle, m));
}

}  // namespace zpeek
