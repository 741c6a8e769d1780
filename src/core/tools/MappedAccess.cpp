#include "MappedAccess.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace zpeek {
namespace {

// The place to return to on this thread while it touches mapped bytes; none outside.
thread_local sigjmp_buf* t_return = nullptr;
struct sigaction g_before {};

void ours(int, siginfo_t*, void*);

void install() {
    struct sigaction action {};
    action.sa_sigaction = ours;
    // Not blocked while handled: the jump out does not restore the signal mask.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

// A SIGBUS that is not a touch of ours gets the handling there was before, each time, and ours stays for
// the touches after it.
void asBefore(int signal, siginfo_t* info, void* context) {
    if (g_before.sa_handler == SIG_IGN) return;
    if (g_before.sa_handler == SIG_DFL) {
        // The default ends the process; raised again with it in place, so that it ends as it would have.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(SIGBUS, &fallback, nullptr);
        raise(SIGBUS);
        install();
        return;
    }
    if (g_before.sa_flags & SA_SIGINFO)
        g_before.sa_sigaction(signal, info, context);
    else
        g_before.sa_handler(signal);
}

void ours(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* back = t_return) siglongjmp(*back, 1);
    asBefore(signal, info, context);
}

void catchBusErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigaction(SIGBUS, nullptr, &g_before);
        install();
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
