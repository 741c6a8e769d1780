#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FileHandles.h"

namespace zpeek {

// What libmagic, the library behind file(1), makes of some bytes, in its words ("PNG image data, 3 x 2,
// 8-bit/color RGB, non-interlaced"). It is always given the bytes, never a path, so no special file is
// ever touched. The tools of one thread share its database, loaded once for the thread.
class FileTypeWords {
public:
    // The most bytes it is given of a file.
    static constexpr std::size_t kBytes = 1 << 20;

    // The words for bytes [0, n); empty where libmagic cannot say (its database missing, say).
    static std::string describe(const std::uint8_t* bytes, std::size_t n);
    // The words for the file under no from offset on, given at most kBytes of it. Read errors are thrown.
    static std::string describe(FileHandles& files, int no, std::int64_t offset, std::size_t most = kBytes);
};

}  // namespace zpeek
