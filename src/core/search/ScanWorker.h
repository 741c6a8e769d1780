#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zpeek {

// A second thread for the scan: runs one task at a time, handed over by start and waited for by wait.
// Between tasks that follow each other closely it spins rather than sleeps, since waking a sleeping
// thread can take longer than the task itself on a virtual machine.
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
    enum State : int { Idle, Ready, Quit };
    void run();

    std::function<void()> m_task;
    std::atomic<int> m_state{Idle};
    std::atomic<bool> m_busy{false};
    std::mutex m_mutex;     // for sleeping once spinning has gone on long enough
    bool m_parked = false;  // the thread has gone to sleep for the first time
    std::condition_variable m_changed;
    std::thread m_thread;
};

}  // namespace zpeek
