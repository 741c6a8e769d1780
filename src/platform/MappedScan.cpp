#include "MappedScan.h"

#include <setjmp.h>
#include <sys/mman.h>

#include <atomic>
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

}  // namespace

FileHandles::InPlace scanMapped(int fd, std::int64_t offset, std::size_t n,
                                const FileHandles::InPlaceScan& scan) {
    std::call_once(g_installed, install);
    // Mapped from a boundary of the file's large pages (2 MiB), the kernel maps them whole, which saves
    // most of the page faults and TLB misses; the bytes before offset are never touched.
    constexpr std::int64_t kLargePage = 2 << 20;
    const std::int64_t mapAt = offset - offset % kLargePage;
    const auto skip = static_cast<std::size_t>(offset - mapAt);
    const std::size_t length = n + skip;
    // Populated at once: one call sets up the whole piece instead of a fault at each large page.
    void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, static_cast<off_t>(mapAt));
    if (map == MAP_FAILED) return FileHandles::InPlace::Unavailable;
    const auto* bytes = static_cast<const char*>(map);
    FileHandles::InPlace result = FileHandles::InPlace::Done;
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) == 0) {
        t_from = bytes;
        t_to = bytes + length;
        t_jump = &jump;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        scan(reinterpret_cast<const std::uint8_t*>(bytes) + skip);
    } else {
        result = FileHandles::InPlace::Lost;
    }
    t_jump = nullptr;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    ::munmap(map, length);
    return result;
}

}  // namespace zpeek
