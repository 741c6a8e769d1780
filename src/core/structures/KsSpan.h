#pragma once

#include <cstdint>

namespace zpeek::ks {

// Where a field's bytes lie in the file: [start, end), or -1 each where they came from a processed or
// substream buffer that does not map to it.
struct Span {
    std::int64_t start = -1, end = -1;
};

}  // namespace zpeek::ks
