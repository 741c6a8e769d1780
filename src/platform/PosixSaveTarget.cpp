#include "PosixSaveTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zpeek {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw FileError(what + ": " + std::strerror(errno));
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
    // Beside the destination, so that the rename stays within one file system.
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        errno = EISDIR;
        fail("save " + path);
    }
    std::string temp = folder + "." + name + ".zpeek-XXXXXX";
    m_fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (m_fd < 0) fail("save " + path);
    m_temp = temp;
    m_path = path;
    struct stat st {};
    m_replacing = ::lstat(path.c_str(), &st) == 0;
    m_size = 0;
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
}

void PosixSaveTarget::skip(std::int64_t n) {
    if (::lseek(m_fd, static_cast<off_t>(n), SEEK_CUR) < 0) fail("write " + m_path);
    m_size += n;
}

void PosixSaveTarget::commit() {
    // A range that ends in a hole gets its length here; a replaced file's data is on the disk before the
    // name is.
    if (::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0 || (m_replacing && ::fsync(m_fd) != 0))
        fail("write " + m_path);
    // The new file gets the usual permissions of a new file rather than the temporary one's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
    if (::close(m_fd) != 0) {
        m_fd = -1;
        fail("write " + m_path);
    }
    m_fd = -1;
    if (::rename(m_temp.c_str(), m_path.c_str()) != 0) fail("save " + m_path);
    m_temp.clear();
}

void PosixSaveTarget::abandon() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_temp.clear();
}

}  // namespace zpeek
