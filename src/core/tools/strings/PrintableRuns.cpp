#include "PrintableRuns.h"

#include <immintrin.h>

#include <algorithm>
#include <array>

namespace zpeek {
namespace {

constexpr std::array<bool, 256> kPrintable = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c <= 0x7E; ++c) t[static_cast<std::size_t>(c)] = true;
    t['\t'] = true;
    return t;
}();

// Bit i of m[w] set where bytes[64 w + i] is 0x20-0x7E or TAB, for each whole word w < words.
__attribute__((target("avx512bw"))) void masksAvx512(const std::uint8_t* bytes, std::size_t words,
                                                     std::uint64_t* m) {
    const __m512i low = _mm512_set1_epi8(0x20), span = _mm512_set1_epi8(0x7E - 0x20),
                  tab = _mm512_set1_epi8(9);
    for (std::size_t w = 0; w < words; ++w) {
        const __m512i v = _mm512_loadu_si512(bytes + 64 * w);
        m[w] = _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, low), span) | _mm512_cmpeq_epi8_mask(v, tab);
    }
}

__attribute__((target("avx2"))) void masksAvx2(const std::uint8_t* bytes, std::size_t words,
                                               std::uint64_t* m) {
    const __m256i below = _mm256_set1_epi8(-33), shift = _mm256_set1_epi8(0x60), tab = _mm256_set1_epi8(9);
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t bits = 0;
        for (int half = 0; half < 2; ++half) {
            const __m256i v =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 64 * w + 32 * half));
            // 0x20-0x7E moved to -128..-34, the only values below -33.
            const __m256i in = _mm256_or_si256(_mm256_cmpgt_epi8(below, _mm256_add_epi8(v, shift)),
                                               _mm256_cmpeq_epi8(v, tab));
            bits |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(in))} << (32 * half);
        }
        m[w] = bits;
    }
}

// The masks of bytes[0, n): a bit a byte, none past n.
void printableMasks(const std::uint8_t* bytes, std::size_t n, std::uint64_t* m, BitTools tools) {
    std::size_t whole = n / 64;
    if (tools == BitTools::Avx512)
        masksAvx512(bytes, whole, m);
    else if (tools == BitTools::Avx2)
        masksAvx2(bytes, whole, m);
    else
        whole = 0;
    for (std::size_t w = whole; w * 64 < n; ++w) {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < 64 && w * 64 + i < n; ++i)
            bits |= std::uint64_t{kPrintable[bytes[w * 64 + i]]} << i;
        m[w] = bits;
    }
}

// How many entries flatten may write past those it counts.
constexpr std::size_t kSpare = 64;

// Appends base + i for each bit i set in bits to out[count...], and counts them.
[[gnu::always_inline]] inline void flatten(std::uint32_t* out, std::size_t& count, std::uint32_t base,
                                           std::uint64_t bits) {
    // With no bit left, an entry past the count is written, from the top bit: no branch either way.
    constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
    std::uint32_t* p = out + count;
    count += static_cast<std::size_t>(__builtin_popcountll(bits));
    auto take = [&] {
        *p++ = base + static_cast<std::uint32_t>(__builtin_ctzll(bits | kTop));
        bits &= bits - 1;
    };
    take(), take(), take(), take();
    while (bits) take();
}

// out[w] = in[w] & the same word shifted up by shift (1 to 63) with the top bits of in[w - 1] shifted in,
// for w in [1, words]: a bit stays set where it and the shift bits below it (as in tells them) all are.
void widen(const std::uint64_t* in, std::uint64_t* out, std::size_t words, unsigned shift) {
    for (std::size_t w = 1; w <= words; ++w)
        out[w] = in[w] & ((in[w] << shift) | (in[w - 1] >> (64 - shift)));
}

__attribute__((target("avx2"))) void widenAvx2(const std::uint64_t* in, std::uint64_t* out, std::size_t words,
                                               unsigned shift) {
    const __m128i up = _mm_cvtsi32_si128(static_cast<int>(shift));
    const __m128i down = _mm_cvtsi32_si128(64 - static_cast<int>(shift));
    std::size_t w = 1;
    for (; w + 3 <= words; w += 4) {
        const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + w));
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + w - 1));
        const __m256i shifted = _mm256_or_si256(_mm256_sll_epi64(now, up), _mm256_srl_epi64(before, down));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + w), _mm256_and_si256(now, shifted));
    }
    for (; w <= words; ++w) out[w] = in[w] & ((in[w] << shift) | (in[w - 1] >> (64 - shift)));
}

// The bits where each run first reaches the minimum (first) and the last bits of those runs (last), from
// the printable bits m and the bits that reached the minimum, for words [from, words].
void edges(const std::uint64_t* m, const std::uint64_t* reached, std::uint64_t* first, std::uint64_t* last,
           std::size_t from, std::size_t words) {
    for (std::size_t w = from; w <= words; ++w) {
        first[w] = reached[w] & ~((reached[w] << 1) | (reached[w - 1] >> 63));
        last[w] = reached[w] & ~((m[w] >> 1) | (m[w + 1] << 63));
    }
}

__attribute__((target("avx2"))) void edgesAvx2(const std::uint64_t* m, const std::uint64_t* reached,
                                               std::uint64_t* first, std::uint64_t* last, std::size_t from,
                                               std::size_t words) {
    std::size_t w = from;
    for (; w + 3 <= words; w += 4) {
        const __m256i r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(reached + w));
        const __m256i before = _mm256_or_si256(
            _mm256_slli_epi64(r, 1),
            _mm256_srli_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(reached + w - 1)), 63));
        const __m256i after = _mm256_or_si256(
            _mm256_srli_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + w)), 1),
            _mm256_slli_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + w + 1)), 63));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + w), _mm256_andnot_si256(before, r));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(last + w), _mm256_andnot_si256(after, r));
    }
    edges(m, reached, first, last, w, words);
}

// The bit positions of first and last written out as the runs' starts and ends; returns how many.
[[gnu::always_inline]] inline std::size_t flattenAll(const std::uint64_t* first, const std::uint64_t* last,
                                                     std::size_t words, std::size_t minLength,
                                                     PrintableRuns& out) {
    std::size_t starts = 0, ends = 0;
    const auto back = static_cast<std::uint32_t>(minLength - 1);
    // Short runs are found in most words of random bytes, at random: there, a branch a word would
    // mostly be guessed wrong. Longer runs are rare enough to skip the words without any.
    const bool sparse = minLength > 6;
    for (std::size_t w = 1; w <= words; ++w) {
        if (sparse && (first[w] | last[w]) == 0) continue;
        const auto base = static_cast<std::uint32_t>((w - 1) * 64);
        flatten(out.starts.data(), starts, base - back, first[w]);
        flatten(out.ends.data(), ends, base + 1, last[w]);
    }
    return starts;
}

#define ZPEEK_AVX512_BITS __attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt")))
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the deliberately undefined upper lanes inside its own AVX-512 intrinsics for a fault.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Appends base + i for each bit i set in bits to to[n...], sixteen a store (more stores only for a word
// with more, as the shortest minimums give), and counts them.
ZPEEK_AVX512_BITS inline void putAvx512(std::uint32_t* to, std::size_t& n, std::uint64_t bits,
                                        std::uint32_t base, __m512i indices) {
    const __m512i at = _mm512_maskz_compress_epi8(bits, indices);
    const __m512i add = _mm512_set1_epi32(static_cast<int>(base));
    const auto count = static_cast<std::size_t>(__builtin_popcountll(bits));
    _mm512_storeu_si512(to + n, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(at)), add));
    if (count > 16) {
        _mm512_storeu_si512(to + n + 16,
                            _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(at, 1)), add));
        if (count > 32) {
            _mm512_storeu_si512(
                to + n + 32, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(at, 2)), add));
            _mm512_storeu_si512(
                to + n + 48, _mm512_add_epi32(_mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(at, 3)), add));
        }
    }
    n += count;
}

// The same as flattenAll, each word's bit positions picked out together by a compress of the byte indices.
ZPEEK_AVX512_BITS std::size_t flattenAvx512(const std::uint64_t* first, const std::uint64_t* last,
                                            std::size_t words, std::size_t minLength, PrintableRuns& out) {
    alignas(64) static constexpr std::array<std::uint8_t, 64> kIndices = [] {
        std::array<std::uint8_t, 64> t{};
        for (std::size_t i = 0; i < 64; ++i) t[i] = static_cast<std::uint8_t>(i);
        return t;
    }();
    const __m512i indices = _mm512_load_si512(kIndices.data());
    std::size_t starts = 0, ends = 0;
    const auto back = static_cast<std::uint32_t>(minLength - 1);
    const bool sparse = minLength > 6;  // as in flattenAll
    for (std::size_t w = 1; w <= words; ++w) {
        if (sparse && (first[w] | last[w]) == 0) continue;
        const auto base = static_cast<std::uint32_t>((w - 1) * 64);
        putAvx512(out.starts.data(), starts, first[w], base - back, indices);
        putAvx512(out.ends.data(), ends, last[w], base + 1, indices);
    }
    return starts;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The same, with the bit counts and bit scans of one instruction each that most machines have.
__attribute__((target("popcnt,bmi,bmi2"))) std::size_t flattenFast(const std::uint64_t* first,
                                                                   const std::uint64_t* last,
                                                                   std::size_t words, std::size_t minLength,
                                                                   PrintableRuns& out) {
    return flattenAll(first, last, words, minLength, out);
}

std::size_t flattenPlain(const std::uint64_t* first, const std::uint64_t* last, std::size_t words,
                         std::size_t minLength, PrintableRuns& out) {
    return flattenAll(first, last, words, minLength, out);
}

// The runs of the masks m[1, words] (m[0] and m[words + 1] clear) into out's starts and ends; returns how
// many. A run is told by the bit where it first reaches minLength and by its last bit; the runs are in
// order, so the k-th of each belong together. Each step is a pass over all the words, several words an
// instruction.
std::size_t runsOf(const std::uint64_t* m, std::size_t words, std::size_t minLength, PrintableRuns& out,
                   BitTools tools) {
    const bool avx2 = tools != BitTools::Plain;
    std::uint64_t* reached = out.reached.data();
    std::uint64_t* other = out.other.data();
    std::copy(m, m + words + 2, reached);
    other[0] = 0;
    // Each pass widens the window where all bits are set by up to the width it has already.
    for (std::size_t span = 1; span < minLength;) {
        const auto shift = static_cast<unsigned>(std::min({span, minLength - span, std::size_t{63}}));
        (avx2 ? widenAvx2 : widen)(reached, other, words, shift);
        std::swap(reached, other);
        span += shift;
    }
    std::uint64_t* first = other;
    std::uint64_t* last = out.last.data();
    (avx2 ? edgesAvx2 : edges)(m, reached, first, last, 1, words);
    return (tools == BitTools::Avx512 ? flattenAvx512
            : avx2                    ? flattenFast
                                      : flattenPlain)(first, last, words, minLength, out);
}

}  // namespace

bool isPrintable(std::uint8_t c) {
    return kPrintable[c];
}

bool hasBitTools(BitTools tools) {
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") &&
                               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
    return tools == BitTools::Plain || (tools == BitTools::Avx2 && avx2) ||
           (tools == BitTools::Avx512 && avx512);
}

BitTools bestBitTools() {
    return hasBitTools(BitTools::Avx512) ? BitTools::Avx512
           : hasBitTools(BitTools::Avx2) ? BitTools::Avx2
                                         : BitTools::Plain;
}

void findPrintableRuns(const std::uint8_t* bytes, std::size_t n, std::size_t minLength, PrintableRuns& out,
                       BitTools tools) {
    if (!hasBitTools(tools)) tools = BitTools::Plain;
    out.count = 0;
    minLength = std::max<std::size_t>(1, minLength);
    const std::size_t words = (n + 63) / 64;
    // The words of the bits go from 1, with a clear word either side.
    for (auto* v : {&out.masks, &out.reached, &out.other, &out.last})
        if (v->size() < words + 2) v->resize(words + 2);
    std::uint64_t* m = out.masks.data();
    printableMasks(bytes, n, m + 1, tools);
    m[0] = m[words + 1] = 0;
    // The printable bytes at either edge; a bit past n is never set, so the last word's zeros there are
    // not taken for the end of the tail.
    std::size_t head = 0;
    while (head / 64 < words && m[1 + head / 64] == ~std::uint64_t{0}) head += 64;
    if (head / 64 < words) head += static_cast<std::size_t>(__builtin_ctzll(~m[1 + head / 64]));
    out.head = std::min(head, n);
    out.tail = n;
    if (out.head == n) return;
    const std::size_t lastBits = n - (words - 1) * 64;
    const std::uint64_t valid = lastBits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << lastBits) - 1;
    for (std::size_t w = words; w-- > 0;) {
        const std::uint64_t zeros = ~m[1 + w] & (w == words - 1 ? valid : ~std::uint64_t{0});
        if (zeros) {
            out.tail = w * 64 + 64 - static_cast<std::size_t>(__builtin_clzll(zeros));
            break;
        }
    }
    // Only the runs wholly between are left in the bits: each ends at a clear bit before the tail.
    for (std::size_t w = 0; w < out.head / 64; ++w) m[1 + w] = 0;
    m[1 + out.head / 64] &= ~std::uint64_t{0} << (out.head % 64);
    for (std::size_t w = out.tail / 64; w < words; ++w)
        m[1 + w] &= w == out.tail / 64 ? (std::uint64_t{1} << (out.tail % 64)) - 1 : 0;
    const std::size_t most = n / (minLength + 1) + 1 + kSpare;
    if (out.starts.size() < most) out.starts.resize(most), out.ends.resize(most);
    out.count = runsOf(m, words, minLength, out, tools);
}

}  // namespace zpeek
