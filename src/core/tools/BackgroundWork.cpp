/*
 * Runs one batch of workers at a time: start ends the previous batch, resets the shared counters
 * and error, then launches threads that stop only by cooperation.
 */
#include "BackgroundWork.h"

namespace zpeek {

BackgroundWork::~BackgroundWork() {
    stop();
}

void BackgroundWork::start(unsigned threads, std::function<void(unsigned)> work) {
    stop();
    m_stop = false;
    m_done = 0;
    m_error = nullptr;
    // Set in full before any thread exists, so finished() cannot turn true between launches.
    m_running = threads;
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this, i, work] {
            try {
                work(i);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                if (!m_error) m_error = std::current_exception();
            }
            // Comes after the error is stored; pairs with the acquire in finished().
            m_running.fetch_sub(1, std::memory_order_release);
        });
}

void BackgroundWork::stop() {
    m_stop = true;
    join();
}

void BackgroundWork::join() {
    for (std::thread& t : m_threads)
        if (t.joinable()) t.join();
    // A repeated stop() then finds nothing to join.
    m_threads.clear();
}

std::exception_ptr BackgroundWork::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

}  // namespace zpeek
