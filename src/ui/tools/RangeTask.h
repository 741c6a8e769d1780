#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zpeek {

class RangeTask;
struct ToolContext;

// The tools' long tasks, each on the board while it lives: whether any runs, and a stop for them all (Esc,
// the program's end).
class RangeTasks {
public:
    bool running() const;
    void stopAll();
    // Called when a task starts or ends.
    std::function<void()> onRunning;

private:
    friend class RangeTask;
    std::vector<RangeTask*> m_tasks;
};

// Runs a long task over the file on view in short slices from the event loop, so the window answers
// throughout: its progress goes in the status line, stop() (Esc) ends it, and it stops by itself when
// another file is opened.
class RangeTask : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    struct Work {
        QString name;                                          // "Checksums", as the progress line says
        std::function<bool(Clock::time_point deadline)> step;  // a slice; true once all is done
        std::function<std::int64_t()> done;                    // bytes done so far
        std::int64_t total = 0;                                // bytes in all
        std::function<void()> finished;                        // all is done
        std::function<void(const QString& why)> failed;        // a step threw (why: its message)
        std::function<void()> stopped;                         // stop(), another file, or a new start
        // Between slices: none for work done in the slices, longer for work that threads of its own do,
        // whose slices only look at how it goes.
        std::chrono::milliseconds interval{0};
    };

    explicit RangeTask(const ToolContext& tools);
    ~RangeTask() override;

    // Starts work, stopping a task still running first.
    void start(Work work);
    void stop();
    bool running() const { return m_work.has_value(); }

private:
    void tick();
    void end();
    void changed();

    const ToolContext& m_tools;
    QTimer m_timer;
    std::optional<Work> m_work;
    std::uint64_t m_open = 0;  // the open of the file the task reads
    Clock::time_point m_started, m_said;
};

}  // namespace zpeek
