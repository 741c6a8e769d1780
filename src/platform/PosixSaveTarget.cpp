#include "PosixSaveTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace zpeek {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw FileError(what + ": " + std::strerror(errno));
}

// Where path's symbolic links lead, a link at a time (a dangling one names the file to make); path
// itself where it is none. A loop ends after as many links as the kernel follows.
std::string followLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string to(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
        if (n <= 0) return path;
        to.resize(static_cast<std::size_t>(n));
        const auto slash = path.rfind('/');
        path = to.front() == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    }
    return path;
}

}  // namespace

PosixSaveTarget::~PosixSaveTarget() {
    abandon();
}

std::optional<FileId> PosixSaveTarget::identityAt(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void PosixSaveTarget::begin(const std::string& path) {
    abandon();
    const std::string dest = followLinks(path);
    // Beside the destination, so that the rename stays within one file system.
    const auto slash = dest.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : dest.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? dest : dest.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        fail("save " + path);
    }
    std::string temp = folder + "." + name + ".zpeek-XXXXXX";
    m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0) fail("save " + path);
    m_temp = temp;
    m_path = path;
    m_dest = dest;
    struct stat st {};
    m_replacing = ::lstat(dest.c_str(), &st) == 0;
    m_mode = st.st_mode & 07777;
    m_uid = st.st_uid;
    m_gid = st.st_gid;
    m_size = 0;
    m_holeLength = 0;
}

void PosixSaveTarget::write(const std::uint8_t* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(m_fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) fail("write " + m_path);
        bytes += w;
        n -= static_cast<std::size_t>(w);
        m_size += w;
    }
    punchHole();
}

void PosixSaveTarget::skip(std::int64_t n) {
    if (::lseek(m_fd, static_cast<off_t>(n), SEEK_CUR) < 0) fail("write " + m_path);
    if (m_holeLength == 0) m_holeFrom = m_size;
    m_holeLength += n;
    m_size += n;
}

void PosixSaveTarget::punchHole() {
    // A file system may have given the skipped bytes room ahead of the writes (XFS allocates past the end
    // of a growing file): once the writes are past them, their room goes, so the hole stays a hole. Where
    // holes cannot be punched the copy is only larger on the disk.
    if (m_holeLength == 0) return;
    ::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(m_holeFrom),
                static_cast<off_t>(m_holeLength));
    m_holeLength = 0;
}

void PosixSaveTarget::commit() {
    // A range that ends in a hole gets its length here; a replaced file's data is on the disk before the
    // name is.
    if (::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0) fail("write " + m_path);
    punchHole();
    if (m_replacing && ::fsync(m_fd) != 0) fail("write " + m_path);
    if (m_replacing) {
        // The owner first: a change of owner clears the set-id bits the mode then puts back. Only root
        // may give a file away, so a user's save keeps the owner only where it is the user.
        [[maybe_unused]] const int owned = ::fchown(m_fd, m_uid, m_gid);
        ::fchmod(m_fd, m_mode);
    } else {
        // A new file gets the usual permissions of a new file rather than the temporary one's.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(m_fd, 0666 & ~mask);
    }
    if (::close(m_fd) != 0) {
        m_fd = -1;
        fail("write " + m_path);
    }
    m_fd = -1;
    if (::rename(m_temp.c_str(), m_dest.c_str()) != 0) fail("save " + m_path);
    m_temp.clear();
}

void PosixSaveTarget::abandon() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
}

}  // namespace zpeek
