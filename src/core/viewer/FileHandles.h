#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace zpeek {

// A file operation that failed: no free handle, a path that cannot be opened, a read error.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read that failed at 0-based offset.
class ReadError : public FileError {
public:
    ReadError(const std::string& what, std::int64_t offset) : FileError(what), m_offset(offset) {}
    std::int64_t offset() const { return m_offset; }

private:
    std::int64_t m_offset;
};

// Which file a handle or a path names: a file put in another's place by a rename has another identity.
// All zeros where it cannot be told.
struct FileId {
    std::uint64_t device = 0, inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

// A stretch of a file mapped for reading (FileHandles::map), unmapped when destroyed. Its bytes are
// brought into memory a part at a time and let go again, so that a long walk holds little of the file at
// once. A file cut short while mapped raises SIGBUS on a touch of the bytes it lost: touch mapped bytes
// only inside touchMapped (MappedAccess.h).
class MappedBytes {
public:
    virtual ~MappedBytes() = default;
    // The stretch's first byte.
    virtual const std::uint8_t* data() const = 0;
    // Makes bytes [offset, offset + n) of the stretch present; false when it cannot (the file is shorter
    // now, or the system cannot): then they are to be read.
    virtual bool bring(std::size_t offset, std::size_t n) = 0;
    // Lets bytes [offset, offset + n) of the stretch go from this process's memory (they stay in the
    // page cache); touching them again brings them back.
    virtual void drop(std::size_t offset, std::size_t n) = 0;
};

// Read-only files by handle number 1..255. Every operation on a number with no open file throws FileError.
// A search or a comparison may call read, dataExtent, inMemory and map (and a map's own calls) from two
// threads at once; nothing else runs meanwhile.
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
    // Where the file's data lies from offset on.
    struct Extent {
        std::int64_t dataFrom;  // bytes [offset, dataFrom) are a hole: they read as zeros
        std::int64_t dataTo;    // bytes [dataFrom, dataTo) may hold anything
    };
    // The first stretch of data that ends after offset, with the hole before it. A table that cannot
    // tell answers that everything from offset on is data; past the last data, dataFrom is INT64_MAX.
    virtual Extent dataExtent(int no, std::int64_t offset) {
        (void)no;
        return {offset, INT64_MAX};
    }
    // The identity of the file open under no; all zeros where it cannot tell.
    virtual FileId identity(int no) {
        (void)no;
        return {};
    }
    // The identity of the file at path now, without opening it; nothing when no file is there, all zeros
    // where it cannot tell.
    virtual std::optional<FileId> identityAt(const std::string& path) {
        (void)path;
        return FileId{};
    }
    // When the file's contents last changed, in nanoseconds since the epoch; 0 where it cannot tell.
    virtual std::int64_t modifiedTime(int no) {
        (void)no;
        return 0;
    }
    // Whether bytes [offset, offset + n) are in memory already, so that having them costs no disk
    // reads: a hint for how many threads to scan them with, since two streams from a disk are slower
    // than one. True when it cannot tell.
    virtual bool inMemory(int no, std::int64_t offset, std::size_t n) {
        (void)no, (void)offset, (void)n;
        return true;
    }
    // Bytes [offset, offset + n) of the file mapped for reading, a window to bring in a part at a time;
    // nothing where the table cannot map them (then they are read). Only data is to be mapped, not a hole.
    virtual std::unique_ptr<MappedBytes> map(int no, std::int64_t offset, std::size_t n) {
        (void)no, (void)offset, (void)n;
        return nullptr;
    }
};

// files.read(no, offset, buf, n), with a failure thrown as a ReadError that names offset.
inline std::size_t readOrSay(FileHandles& files, int no, std::int64_t offset, std::uint8_t* buf,
                             std::size_t n) {
    try {
        return files.read(no, offset, buf, n);
    } catch (const ReadError&) {
        throw;
    } catch (const FileError& e) {
        throw ReadError(e.what(), offset);
    }
}

// Where the stretch of holes that ends at to begins, not before from: holesFrom(x) says whether [x, to) is
// all holes. Found going back in steps that double while it is, then halve to its first offset: a few
// questions to the file system however long the holes are.
template <typename HolesFrom>
std::int64_t holesStartBefore(std::int64_t from, std::int64_t to, HolesFrom&& holesFrom) {
    std::int64_t start = to, step = 1;
    while (start > from) {
        const std::int64_t lo = start - step < from ? from : start - step;
        if (!holesFrom(lo)) break;
        start = lo;
        step *= 2;
    }
    for (step /= 2; step > 0 && start > from; step /= 2)
        if (const std::int64_t lo = start - step < from ? from : start - step; holesFrom(lo)) start = lo;
    return start;
}

}  // namespace zpeek
