#pragma once

#include <sys/stat.h>

#include <array>
#include <mutex>

#include "FileHandles.h"

namespace zpeek {

// Handle numbers 1..255 over POSIX file descriptors, opened read-only (and without updating the access
// time where the user owns the file). Only regular files and block devices open; a FIFO, socket,
// directory or character device is refused without being opened, so refusing it has no effect on it.
class PosixFileTable : public FileHandles {
public:
    PosixFileTable() { m_fds.fill(-1); }
    ~PosixFileTable() override;
    PosixFileTable(const PosixFileTable&) = delete;
    PosixFileTable& operator=(const PosixFileTable&) = delete;

    // Paths under name (the folder the program was started from, as a path) open relative to folderFd,
    // a descriptor of that folder, so that they open whatever their joined length. Takes folderFd over.
    void setStartFolder(const std::string& name, int folderFd);

    // Opens under no the very file other has open under otherNo (a second descriptor of it), so that
    // work in the background keeps reading it whatever the viewer opens or closes meanwhile.
    void openSame(int no, const PosixFileTable& other, int otherNo);

    int freeHandle() override;
    void open(int no, const std::string& path) override;
    void close(int no) override;
    std::size_t read(int no, std::int64_t offset, std::uint8_t* buf, std::size_t n) override;
    std::int64_t length(int no) override;
    std::int64_t modifiedTime(int no) override;
    // Device and inode, by fstat of the descriptor or of an O_PATH descriptor of the path.
    FileId identity(int no) override;
    std::optional<FileId> identityAt(const std::string& path) override;
    // Asks the file system (SEEK_DATA, SEEK_HOLE); one that cannot tell answers that all is data.
    Extent dataExtent(int no, std::int64_t offset) override;
    // Asks the page cache for a byte of every 2 MiB and the last one, by reads that may not wait for the
    // disk; a byte in a hole counts as in memory. True where the kernel cannot tell.
    bool inMemory(int no, std::int64_t offset, std::size_t n) override;
    // A shared read-only map, brought in by MADV_POPULATE_READ and let go by MADV_DONTNEED; nothing when
    // mmap refuses.
    std::unique_ptr<MappedBytes> map(int no, std::int64_t offset, std::size_t n) override;

private:
    int fd(int no) const;
    // Drops what is known of the file under no (it was closed, or another opened there).
    void forget(int no);
    int openPathOnly(const std::string& path) const;
    static int reopenForReading(int pathFd, const std::string& path, const struct stat& checked);

    std::array<int, 256> m_fds;  // index 0 unused
    // The last data extent asked for of each handle: from offset from on, while the file is unchanged.
    struct Known {
        bool valid = false;
        std::int64_t from = 0;
        Extent extent{0, 0};
        off_t size = 0;
        timespec mtime{};
    };
    std::array<Known, 256> m_known{};
    std::mutex m_knownLock;  // a search or a comparison asks from two threads
    std::string m_startName;
    int m_startFd = -1;
};

}  // namespace zpeek
