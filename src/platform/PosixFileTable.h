#pragma once

#include <array>

#include "FileHandles.h"

namespace zpeek {

// Handle numbers 1..255 over POSIX file descriptors, opened read-only. Only regular files and block
// devices open; a FIFO, socket, directory or character device is refused without blocking.
class PosixFileTable : public FileHandles {
public:
    PosixFileTable() { m_fds.fill(-1); }
    ~PosixFileTable() override;
    PosixFileTable(const PosixFileTable&) = delete;
    PosixFileTable& operator=(const PosixFileTable&) = delete;

    int freeHandle() override;
    void open(int no, const std::string& path) override;
    void close(int no) override;
    std::size_t read(int no, std::int64_t offset, std::uint8_t* buf, std::size_t n) override;
    std::int64_t length(int no) override;

private:
    int fd(int no) const;

    std::array<int, 256> m_fds;  // index 0 unused
};

}  // namespace zpeek
