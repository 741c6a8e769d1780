#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FileHandles.h"

namespace zpeek {

// Where Save Selection writes: a new file that takes a path's place only once it is whole. Every failure
// throws FileError with its reason; after one, abandon leaves the path as it was.
class SaveTarget {
public:
    virtual ~SaveTarget() = default;
    // The identity of the file path names now, following links; nothing when no file is there.
    virtual std::optional<FileId> identityAt(const std::string& path) = 0;
    // Starts a new, empty file beside path, not yet under its name.
    virtual void begin(const std::string& path) = 0;
    // Appends n bytes.
    virtual void write(const std::uint8_t* bytes, std::size_t n) = 0;
    // Appends n zero bytes as a hole, where the file system keeps holes.
    virtual void skip(std::int64_t n) = 0;
    // Makes the file whole on the disk and puts it under path's name.
    virtual void commit() = 0;
    // Removes the unfinished file; path is as it was.
    virtual void abandon() noexcept = 0;
};

}  // namespace zpeek
