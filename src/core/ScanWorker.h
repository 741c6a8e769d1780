#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zpeek {

// A second thread for the scan: runs one task at a time, handed over by start and waited for by wait.
class ScanWorker {
public:
    ScanWorker();
    ~ScanWorker();
    ScanWorker(const ScanWorker&) = delete;
    ScanWorker& operator=(const ScanWorker&) = delete;

    // Runs task on the worker; the previous task must have been waited for. task must not throw.
    void start(std::function<void()> task);
    // Returns once the task last started has finished.
    void wait();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_task;
    bool m_busy = false;
    bool m_quit = false;
    std::thread m_thread;
};

}  // namespace zpeek
