#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace zpeek {

// A file operation that failed: no free handle, a path that cannot be opened, a read error.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Read-only files by handle number 1..255. Every operation on a number with no open file throws FileError.
// A search may call read and scanInPlace from two threads at once; nothing else runs meanwhile.
class FileHandles {
public:
    // What became of a scan in place.
    enum class InPlace { Done, Unavailable, Lost };
    using InPlaceScan = std::function<void(const std::uint8_t* bytes)>;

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
    // Runs scan over bytes [offset, offset + n) of the file where they lie, without copying them (a
    // memory map). Unavailable when they cannot be had that way: scan did not run and the caller reads
    // instead. Lost when they vanished while scan ran (the file shrank): scan was abandoned midway, so
    // it must hold nothing that needs releasing. The bytes must lie within the file's length.
    virtual InPlace scanInPlace(int no, std::int64_t offset, std::size_t n, const InPlaceScan& scan) {
        (void)no, (void)offset, (void)n, (void)scan;
        return InPlace::Unavailable;
    }
    // Whether bytes [offset, offset + n) are in memory already, so that having them costs no disk
    // reads: a hint for how many threads to scan them with, since two streams from a disk are slower
    // than one. True when it cannot tell.
    virtual bool inMemory(int no, std::int64_t offset, std::size_t n) {
        (void)no, (void)offset, (void)n;
        return true;
    }
};

}  // namespace zpeek
