#include "MappedScan.h"

#include <setjmp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

namespace zpeek {
namespace {

// The map the calling thread is scanning, and where to go when a page of it vanishes.
thread_local sigjmp_buf* t_jump = nullptr;
thread_local const char* t_from = nullptr;
thread_local const char* t_to = nullptr;

struct sigaction g_previous {};
std::once_flag g_installed;

void onBus(int sig, siginfo_t* info, void* context) {
    const auto* at = static_cast<const char*>(info->si_addr);
    if (t_jump && at >= t_from && at < t_to) siglongjmp(*t_jump, 1);
    // Not a page of ours: whatever was there before handles it.
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
    } else {
        // Returning repeats the faulting access, which now ends the process as it would have.
        std::signal(SIGBUS, SIG_DFL);
    }
}

void install() {
    struct sigaction action {};
    action.sa_sigaction = onBus;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &g_previous);
}

// Bytes of a file mapped read-only from a boundary of the file's large pages (2 MiB), so that the kernel
// maps those whole, which saves most of the page faults and TLB misses. Maps nothing of the file in.
class Mapping {
public:
    static constexpr std::size_t kLargePage = 2 << 20;

    Mapping(int fd, std::int64_t offset, std::size_t n) : m_fd(fd) {
        m_mapAt = offset - offset % static_cast<std::int64_t>(kLargePage);
        m_skip = static_cast<std::size_t>(offset - m_mapAt);
        m_length = n + m_skip;
        m_map = ::mmap(nullptr, m_length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(m_mapAt));
    }
    ~Mapping() {
        if (ok()) ::munmap(m_map, m_length);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    bool ok() const { return m_map != MAP_FAILED; }
    const char* begin() const { return static_cast<const char*>(m_map); }
    const char* end() const { return begin() + m_length; }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(begin()) + m_skip; }

    // Whether the bytes can be had without the disk: the page cache holds them, or they lie in a hole of
    // a sparse file. Judged by a page in every large page and the last one, since asking for every page
    // would cost more than a scan of those in memory.
    bool inMemory() const {
        const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        auto held = [&](std::size_t at) {
            unsigned char page = 0;
            if (::mincore(const_cast<char*>(begin()) + at / pageSize * pageSize, 1, &page) != 0 ||
                (page & 1u))
                return true;
            const off_t from = static_cast<off_t>(m_mapAt + static_cast<std::int64_t>(at));
            const off_t data = ::lseek(m_fd, from, SEEK_DATA);  // the file's own position is never used
            return data > from || (data < 0 && errno == ENXIO);
        };
        for (std::size_t at = 0; at < m_length; at += kLargePage)
            if (!held(at)) return false;
        return held(m_length - 1);
    }

    // Bytes in memory are mapped in at once, one call instead of a fault at each large page. Bytes on
    // the disk come in as the scan reaches them, read ahead as one stream, which keeps the disk busy
    // while the scan works.
    void prepare() const {
        constexpr int kPopulateRead = 22;  // MADV_POPULATE_READ (Linux 5.14); older kernels fault instead
        ::madvise(m_map, m_length, inMemory() ? kPopulateRead : MADV_SEQUENTIAL);
    }

private:
    int m_fd;
    std::int64_t m_mapAt;
    void* m_map;
    std::size_t m_skip;
    std::size_t m_length;
};

}  // namespace

FileHandles::InPlace scanMapped(int fd, std::int64_t offset, std::size_t n,
                                const FileHandles::InPlaceScan& scan) {
    std::call_once(g_installed, install);
    const Mapping map(fd, offset, n);
    if (!map.ok()) return FileHandles::InPlace::Unavailable;
    map.prepare();
    FileHandles::InPlace result = FileHandles::InPlace::Done;
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) == 0) {
        t_from = map.begin();
        t_to = map.end();
        t_jump = &jump;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        scan(map.bytes());
    } else {
        result = FileHandles::InPlace::Lost;
    }
    t_jump = nullptr;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return result;
}

bool mappedInMemory(int fd, std::int64_t offset, std::size_t n) {
    const Mapping map(fd, offset, n);
    return !map.ok() || map.inMemory();
}

}  // namespace zpeek
