/*
 * Keeps one thread alive to run tasks handed over one at a time: start, then wait, before the next
 * start.
 */
#include "ScanWorker.h"

namespace zpeek {

ScanWorker::ScanWorker() : m_thread([this] { run(); }) {}

ScanWorker::~ScanWorker() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    // Both sides wait on the one condition variable, each with its own predicate.
    m_changed.notify_all();
    m_thread.join();
}

void ScanWorker::start(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_task = std::move(task);
        m_busy = true;
    }
    m_changed.notify_all();
}

void ScanWorker::wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_busy; });
}

void ScanWorker::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || m_busy; });
        if (m_quit) return;
        std::function<void()> task = std::move(m_task);
        lock.unlock();
        // Runs unlocked, and must not throw: an exception leaving the thread would end the
        // program.
        task();
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace zpeek
