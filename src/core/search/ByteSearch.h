#pragma once

#include <cstddef>
#include <cstdint>

namespace zpeek {

// A quick test of a candidate match start b by two of its bytes, each under a mask:
// (data[b + firstAt] & firstMask) == first and (data[b + lastAt] & lastMask) == last.
struct BytePair {
    std::size_t firstAt = 0, lastAt = 0;
    std::uint8_t first = 0, firstMask = 0xFF;
    std::uint8_t last = 0, lastMask = 0xFF;
};

// Decides whether candidate start b, which passed pair k's test, is a whole match.
using CandidateCheck = bool (*)(const void* context, const std::uint8_t* data, std::size_t b, int k);

// The first start b in [from, to) and pair k (b first, then k) where pair k's test passes and check
// accepts it, or to when there is none. One pass over the bytes whatever the number of pairs (1 or 2):
// 32 starts at a time with AVX2 where the processor has it. data[b + at] must be readable for every
// b < to and every pair's firstAt and lastAt. k receives the accepted pair.
std::size_t findPaired(const std::uint8_t* data, std::size_t from, std::size_t to, const BytePair* pairs,
                       int count, CandidateCheck check, const void* context, int& k);

// How many starts b in [from, to) pass each pair's test, added up over the pairs (1 or 2): the number of
// matches there when the tests decide them whole. The same bytes must be readable as for findPaired.
std::size_t countPaired(const std::uint8_t* data, std::size_t from, std::size_t to, const BytePair* pairs,
                        int count);

}  // namespace zpeek
