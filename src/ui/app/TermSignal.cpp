/*
 * Carries SIGTERM from the signal handler to the event loop through a non-blocking pipe: the
 * handler writes one byte, and a notifier on the read end runs the callback outside the handler.
 * install has to come before connect, which does nothing while there is no pipe.
 */
#include "TermSignal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <csignal>

namespace zpeek {
namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;
constexpr int kForcedExit = 128 + SIGTERM;
constexpr unsigned kGraceSeconds = 2;

void forceExit(int) {
    ::_exit(kForcedExit);
}

void onTerminate(int) {
    // Without a pipe the event loop cannot be told, so even the first SIGTERM exits, with 128 + 15
    // = 143.
    if (g_received || g_pipe[1] < 0) forceExit(0);
    g_received = 1;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_pipe[1], &c, 1);
    // Whatever the program is stuck in (a blocking open, a hung teardown), the grace period ends it.
    ::alarm(kGraceSeconds);
}

}  // namespace

void TermSignal::install() {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
    std::signal(SIGALRM, forceExit);
    std::signal(SIGTERM, onTerminate);
}

void TermSignal::connect(QObject* context, std::function<void()> onTerm) {
    if (g_pipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onTerm = std::move(onTerm)] {
        char c = 0;
        while (::read(g_pipe[0], &c, 1) == 1) onTerm();
    });
}

}  // namespace zpeek
