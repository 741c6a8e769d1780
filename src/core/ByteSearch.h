#pragma once

#include <cstddef>
#include <cstdint>

namespace zpeek {

// The first occurrence of needle[0, m) in hay[0, n), or nullptr. m must be at least 1. Uses AVX2 where
// the processor has it: candidates are the positions whose first and last bytes both match.
const std::uint8_t* findBytes(const std::uint8_t* hay, std::size_t n, const std::uint8_t* needle,
                              std::size_t m);

}  // namespace zpeek
