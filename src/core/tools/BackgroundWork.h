#pragma once

// src/core/tools: the tools that work on the file on view, a folder each (range, values, checksums,
// save, stats, map, strings, bookmarks), each a model with no Qt fed by zPeek's public side and
// FileHandles. Here at the top, what several share: work on threads of its own (BackgroundWork) and a
// range read in pieces (RangeReader).

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zpeek {

// Work done on threads of its own while the window goes on answering: how far it has got, a stop that
// every worker heeds between pieces, and the first error a worker met.
class BackgroundWork {
public:
    BackgroundWork() = default;
    // Stops the work and waits for its threads.
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Runs work(i) on threads i = 0 .. threads - 1. An exception a worker throws ends that worker and is
    // kept for error(); the others go on unless they look at stopping().
    void start(unsigned threads, std::function<void(unsigned)> work);
    // Asks every worker to end at its next look, and waits for them.
    void stop();
    bool stopping() const { return m_stop.load(std::memory_order_relaxed); }
    // Whether every worker has ended, however.
    bool finished() const { return m_running.load(std::memory_order_acquire) == 0; }
    // Bytes done so far, as the workers count them.
    void addDone(std::int64_t n) { m_done.fetch_add(n, std::memory_order_relaxed); }
    std::int64_t done() const { return m_done.load(std::memory_order_relaxed); }
    // The first error a worker met, or none.
    std::exception_ptr error() const;

private:
    void join();

    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned> m_running{0};
    std::atomic<std::int64_t> m_done{0};
    mutable std::mutex m_mutex;
    std::exception_ptr m_error;
};

}  // namespace zpeek
