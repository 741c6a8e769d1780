#include "ByteSearch.h"

#include <immintrin.h>

#include <cstring>

namespace zpeek {
namespace {

__attribute__((target("avx2"))) const std::uint8_t* findAvx2(const std::uint8_t* hay, std::size_t n,
                                                             const std::uint8_t* needle, std::size_t m) {
    const __m256i first = _mm256_set1_epi8(static_cast<char>(needle[0]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(needle[m - 1]));
    const std::size_t starts = n - m + 1;  // positions a match can start at
    std::size_t i = 0;
    for (; i + 32 <= starts; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + m - 1));
        auto mask = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
        while (mask) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(hay + at + 1, needle + 1, m > 2 ? m - 2 : 0) == 0) return hay + at;
            mask &= mask - 1;
        }
    }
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
