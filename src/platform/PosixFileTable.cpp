#include "PosixFileTable.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace zpeek {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw FileError(what + ": " + std::strerror(errno));
}

// An O_PATH descriptor of rel under the folder base, walked a stretch of folders at a time where rel is
// longer than the kernel takes in one name.
int openUnder(int base, std::string rel) {
    int owned = -1;
    while (rel.size() >= PATH_MAX) {
        const auto cut = rel.rfind('/', PATH_MAX - 1);
        if (cut == std::string::npos || cut == 0) {
            errno = ENAMETOOLONG;
            break;
        }
        const int dir = ::openat(base, rel.substr(0, cut).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (owned >= 0) ::close(owned);
        if (dir < 0) return -1;
        owned = base = dir;
        rel.erase(0, cut + 1);
    }
    const int f = rel.size() < PATH_MAX ? ::openat(base, rel.c_str(), O_PATH | O_CLOEXEC) : -1;
    const int saved = errno;
    if (owned >= 0) ::close(owned);
    errno = saved;
    return f;
}

std::int64_t pageSize() {
    static const auto page = static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22  // Linux 5.14, before the C library named it
#endif

class PosixMappedBytes : public MappedBytes {
public:
    // base: a map of length bytes whose first skip bytes come before the stretch.
    PosixMappedBytes(void* base, std::size_t length, std::size_t skip)
        : m_base(static_cast<std::uint8_t*>(base)), m_length(length), m_skip(skip) {}
    ~PosixMappedBytes() override { ::munmap(m_base, m_length); }
    PosixMappedBytes(const PosixMappedBytes&) = delete;
    PosixMappedBytes& operator=(const PosixMappedBytes&) = delete;

    const std::uint8_t* data() const override { return m_base + m_skip; }
    bool bring(std::size_t offset, std::size_t n) override {
        const auto [at, length] = pages(offset, n);
        return length == 0 || ::madvise(at, length, MADV_POPULATE_READ) == 0;
    }
    void drop(std::size_t offset, std::size_t n) override {
        const auto [at, length] = pages(offset, n);
        if (length > 0) ::madvise(at, length, MADV_DONTNEED);
    }

private:
    // The whole pages of the map that hold bytes [offset, offset + n) of the stretch.
    std::pair<std::uint8_t*, std::size_t> pages(std::size_t offset, std::size_t n) const {
        const auto page = static_cast<std::size_t>(pageSize());
        const std::size_t from = std::min(m_length, (m_skip + offset) / page * page);
        const std::size_t to = std::min(m_length, (m_skip + offset + n + page - 1) / page * page);
        return {m_base + from, to - from};
    }

    std::uint8_t* m_base;
    std::size_t m_length, m_skip;
};

}  // namespace

PosixFileTable::~PosixFileTable() {
    for (int no = 1; no < static_cast<int>(m_fds.size()); ++no) close(no);
    if (m_startFd >= 0) ::close(m_startFd);
}

void PosixFileTable::setStartFolder(const std::string& name, int folderFd) {
    if (m_startFd >= 0) ::close(m_startFd);
    m_startName = name;
    while (m_startName.size() > 1 && m_startName.back() == '/') m_startName.pop_back();
    m_startFd = folderFd;
}

int PosixFileTable::openPathOnly(const std::string& path) const {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    const std::string prefix = m_startName == "/" ? m_startName : m_startName + "/";
    if (m_startFd >= 0 && !m_startName.empty() && path.size() > prefix.size() && path.starts_with(prefix))
        return openUnder(m_startFd, path.substr(prefix.size()));
    return openUnder(AT_FDCWD, path);
}

int PosixFileTable::freeHandle() {
    for (int no = 1; no < static_cast<int>(m_fds.size()); ++no)
        if (m_fds[no] < 0) return no;
    throw FileError("no free file handle");
}

void PosixFileTable::open(int no, const std::string& path) {
    if (no < 1 || no >= static_cast<int>(m_fds.size()) || m_fds[no] >= 0) throw FileError("bad file handle");
    // An O_PATH descriptor names the object without opening it, so a FIFO's writer, a terminal or a
    // serial line sees nothing of a refusal.
    const int pathFd = openPathOnly(path);
    if (pathFd < 0) fail("open " + path);
    struct stat st {};
    if (::fstat(pathFd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(pathFd);
        throw FileError("not a readable file: " + path);
    }
    const int f = reopenForReading(pathFd, path, st);
    ::close(pathFd);
    if (f < 0) fail("open " + path);
    m_fds[no] = f;
    forget(no);
}

int PosixFileTable::reopenForReading(int pathFd, const std::string& path, const struct stat& checked) {
    // Through /proc the very object whose type was checked is opened, even if the path changed since.
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    // O_NOATIME keeps viewing from touching the access time; the kernel allows it to the owner only.
    int f = ::open(self.c_str(), flags | O_NOATIME);
    if (f < 0 && errno == EPERM) f = ::open(self.c_str(), flags);
    if (f >= 0 || errno != ENOENT) return f;
    // Without /proc the path is opened again, without blocking, and must still be the same object.
    f = ::open(path.c_str(), flags | O_NONBLOCK | O_NOATIME);
    if (f < 0 && errno == EPERM) f = ::open(path.c_str(), flags | O_NONBLOCK);
    struct stat now {};
    if (f >= 0 && (::fstat(f, &now) != 0 || now.st_dev != checked.st_dev || now.st_ino != checked.st_ino)) {
        ::close(f);
        errno = ESTALE;
        return -1;
    }
    return f;
}

void PosixFileTable::close(int no) {
    if (no < 1 || no >= static_cast<int>(m_fds.size()) || m_fds[no] < 0) return;
    ::close(m_fds[no]);
    m_fds[no] = -1;
    forget(no);
}

void PosixFileTable::openSame(int no, const PosixFileTable& other, int otherNo) {
    if (no < 1 || no >= static_cast<int>(m_fds.size()) || m_fds[no] >= 0) throw FileError("bad file handle");
    const int f = ::fcntl(other.fd(otherNo), F_DUPFD_CLOEXEC, 0);
    if (f < 0) fail("open");
    m_fds[no] = f;
    forget(no);
}

int PosixFileTable::fd(int no) const {
    if (no < 1 || no >= static_cast<int>(m_fds.size()) || m_fds[no] < 0)
        throw FileError("file handle not open");
    return m_fds[no];
}

std::size_t PosixFileTable::read(int no, std::int64_t offset, std::uint8_t* buf, std::size_t n) {
    const int f = fd(no);
    if (offset < 0) throw FileError("negative file offset");
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r =
            ::pread(f, buf + got, n - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            fail("read");
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

std::int64_t PosixFileTable::length(int no) {
    const int f = fd(no);
    struct stat st {};
    if (::fstat(f, &st) != 0) fail("stat");
    if (S_ISBLK(st.st_mode)) {
        // A block device reports no size through stat; its end is found by seeking there.
        const off_t end = ::lseek(f, 0, SEEK_END);
        if (end < 0) fail("seek");
        return end;
    }
    return st.st_size;
}

std::int64_t PosixFileTable::modifiedTime(int no) {
    struct stat st {};
    if (::fstat(fd(no), &st) != 0) fail("stat");
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void PosixFileTable::forget(int no) {
    std::lock_guard lock(m_knownLock);
    m_known[static_cast<std::size_t>(no)] = {};
}

FileHandles::Extent PosixFileTable::dataExtent(int no, std::int64_t offset) {
    const int f = fd(no);
    if (offset < 0) throw FileError("negative file offset");
    // Some file systems answer in time that grows with the file (tmpfs walks its pages to the next hole),
    // so the last answer is kept while the file is unchanged: a write or a punched hole gives it a new
    // modification time, and asking for it makes the next write's time a fresh one.
    struct stat st {};
    const bool stamped = ::fstat(f, &st) == 0;
    {
        std::lock_guard lock(m_knownLock);
        const Known& k = m_known[static_cast<std::size_t>(no)];
        if (stamped && k.valid && k.size == st.st_size && k.mtime.tv_sec == st.st_mtim.tv_sec &&
            k.mtime.tv_nsec == st.st_mtim.tv_nsec && offset >= k.from && offset < k.extent.dataTo)
            return {std::max(offset, k.extent.dataFrom), k.extent.dataTo};
    }
    // lseek moves the descriptor's own position, which nothing here uses: reads give their offset.
    Extent x{offset, INT64_MAX};
    if (const off_t data = ::lseek(f, static_cast<off_t>(offset), SEEK_DATA); data < 0) {
        if (errno == ENXIO) x.dataFrom = INT64_MAX;
    } else {
        const off_t hole = ::lseek(f, data, SEEK_HOLE);
        x = {data, hole < 0 ? INT64_MAX : static_cast<std::int64_t>(hole)};
    }
    std::lock_guard lock(m_knownLock);
    m_known[static_cast<std::size_t>(no)] = {stamped, offset, x, st.st_size, st.st_mtim};
    return x;
}

bool PosixFileTable::inMemory(int no, std::int64_t offset, std::size_t n) {
    const int f = fd(no);
    if (offset < 0) throw FileError("negative file offset");
    if (n == 0) return true;
    constexpr std::int64_t kEvery = 2 << 20;
    auto held = [&](std::int64_t at) {
        std::uint8_t byte;
        iovec io{&byte, 1};
        if (::preadv2(f, &io, 1, static_cast<off_t>(at), RWF_NOWAIT) >= 0 || errno != EAGAIN) return true;
        const Extent x = dataExtent(no, at);
        return at < x.dataFrom;
    };
    const std::int64_t last = offset + static_cast<std::int64_t>(n) - 1;
    for (std::int64_t at = offset; at < last; at += kEvery)
        if (!held(at)) return false;
    return held(last);
}

std::unique_ptr<MappedBytes> PosixFileTable::map(int no, std::int64_t offset, std::size_t n) {
    const int f = fd(no);
    if (offset < 0 || n == 0) return nullptr;
    const std::int64_t start = offset / pageSize() * pageSize();
    const auto length = n + static_cast<std::size_t>(offset - start);
    void* m = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, f, static_cast<off_t>(start));
    if (m == MAP_FAILED) return nullptr;
    return std::make_unique<PosixMappedBytes>(m, length, static_cast<std::size_t>(offset - start));
}

FileId PosixFileTable::identity(int no) {
    struct stat st {};
    if (::fstat(fd(no), &st) != 0) return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileId> PosixFileTable::identityAt(const std::string& path) {
    const int f = openPathOnly(path);
    if (f < 0) return errno == ENOENT || errno == ENOTDIR ? std::nullopt : std::optional<FileId>(FileId{});
    struct stat st {};
    const bool ok = ::fstat(f, &st) == 0;
    ::close(f);
    if (!ok) return FileId{};
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace zpeek
