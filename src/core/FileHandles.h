#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zpeek {

// A file operation that failed: no free handle, a path that cannot be opened, a read error.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Read-only files by handle number 1..255. Every operation on a number with no open file throws FileError.
class FileHandles {
public:
    virtual ~FileHandles() = default;

    // The lowest handle number not in use; throws when all 255 are taken.
    virtual int freeHandle() = 0;
    // Opens path read-only under no; throws when it is not a readable file or block device.
    virtual void open(int no, const std::string& path) = 0;
    // Closes no; a number with no open file is ignored.
    virtual void close(int no) = 0;
    // Reads up to n bytes from 0-based offset; returns fewer only at the end of the file.
    virtual std::size_t read(int no, std::int64_t offset, std::uint8_t* buf, std::size_t n) = 0;
    // The file's size in bytes, asked afresh.
    virtual std::int64_t length(int no) = 0;
};

}  // namespace zpeek
