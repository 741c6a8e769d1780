#include "ScanWorker.h"

#include <chrono>

namespace zpeek {
namespace {

// How long either side spins before it sleeps: longer than one piece of a scan takes.
constexpr auto kSpin = std::chrono::milliseconds(2);

// Spins until done() holds or kSpin has passed; returns whether it holds.
template <typename F>
bool spinUntil(F done) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int i = 0;; ++i) {
        if (done()) return true;
        if ((i & 255) == 0 && std::chrono::steady_clock::now() >= until) return false;
        __builtin_ia32_pause();
    }
}

}  // namespace

ScanWorker::ScanWorker() : m_thread([this] { run(); }) {
    // The thread is let go only once it sleeps: its first task then wakes it, and a woken thread is put
    // on an idle core. A thread handed a task as it starts runs where it was made, beside the scan's
    // first thread, until the kernel moves it tens of milliseconds later.
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_parked; });
}

ScanWorker::~ScanWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_state = Quit;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ScanWorker::start(std::function<void()> task) {
    m_task = std::move(task);
    m_busy = true;
    {
        std::lock_guard lock(m_mutex);
        m_state = Ready;
    }
    m_changed.notify_all();
}

void ScanWorker::wait() {
    if (spinUntil([this] { return !m_busy.load(); })) return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy.load(); });
}

void ScanWorker::run() {
    // Spinning pays only between tasks that follow each other; before its first task the worker sleeps,
    // so a scanner made ahead of a search costs no processor time until it runs.
    for (bool spin = false;; spin = true) {
        if (!spin || !spinUntil([this] { return m_state.load() != Idle; })) {
            std::unique_lock lock(m_mutex);
            if (!m_parked) {
                m_parked = true;
                m_changed.notify_all();
            }
            m_changed.wait(lock, [this] { return m_state.load() != Idle; });
        }
        int ready = Ready;
        if (!m_state.compare_exchange_strong(ready, Idle)) return;  // Quit
        m_task();
        {
            std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        m_changed.notify_all();
    }
}

}  // namespace zpeek
