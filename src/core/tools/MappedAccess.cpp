#include "MappedAccess.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace zpeek {
namespace {

// The place to return to on this thread while it touches mapped bytes; none outside.
thread_local sigjmp_buf* t_return = nullptr;
struct sigaction g_before {};

void onBusError(int, siginfo_t*, void*) {
    if (sigjmp_buf* back = t_return) siglongjmp(*back, 1);
    // Not a touch of ours: the handling there was before, once the faulting instruction runs again.
    sigaction(SIGBUS, &g_before, nullptr);
}

void catchBusErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        // Not blocked while handled: the jump out does not restore the signal mask.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_before);
    });
}

}  // namespace

bool touchMappedBy(void (*work)(void*), void* context) {
    catchBusErrors();
    sigjmp_buf back;
    sigjmp_buf* const outer = t_return;
    if (sigsetjmp(back, 0) != 0) {
        t_return = outer;
        return false;
    }
    t_return = &back;
    try {
        work(context);
    } catch (...) {
        t_return = outer;
        throw;
    }
    t_return = outer;
    return true;
}

}  // namespace zpeek
