#pragma once

#include <cstdint>
#include <cstdlib>

#include "PosixFileTable.h"

namespace zpeek::bench {

struct RangeArgs {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// A driver's FILE [OFFSET LENGTH] (0-based, decimal): opens FILE as handle 1 of files and gives the range,
// the whole file without OFFSET and LENGTH. Throws when the file cannot be opened.
inline RangeArgs openRange(PosixFileTable& files, int argc, char** argv) {
    files.open(1, argv[1]);
    if (argc == 4) return {std::strtoll(argv[2], nullptr, 10), std::strtoll(argv[3], nullptr, 10)};
    return {0, files.length(1)};
}

}  // namespace zpeek::bench
