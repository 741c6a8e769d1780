/*
 * Runs one piece of work at a time per task, a slice on each timer tick, and reports how it ended.
 * start() stores the work and the viewer's open count, tick() calls its step with a deadline, and
 * end() clears it before the matching callback runs. The tasks list themselves on a shared board,
 * which can stop them all and is told when one starts or ends.
 */
#include "RangeTask.h"

#include <algorithm>

#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "zPeek.h"

namespace zpeek {
namespace {

// Long enough that the slices cost nothing, short enough that the window answers at once.
constexpr auto kSlice = std::chrono::milliseconds(30);
// With full slices of 30 ms back to back, the ticks at 30, 60 and 90 ms say nothing and the one at
// 120 does.
constexpr auto kProgressEvery = std::chrono::milliseconds(100);

}  // namespace

bool RangeTasks::running() const {
    return std::any_of(m_tasks.begin(), m_tasks.end(), [](const RangeTask* t) { return t->running(); });
}

// A stopped callback must not create or destroy a task, since that would change the list during
// this loop.
void RangeTasks::stopAll() {
    for (RangeTask* t : m_tasks) t->stop();
}

RangeTask::RangeTask(const ToolContext& tools) : m_tools(tools) {
    m_tools.tasks.m_tasks.push_back(this);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

RangeTask::~RangeTask() {
    // The board must outlive its tasks.
    auto& all = m_tools.tasks.m_tasks;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void RangeTask::start(Work work) {
    stop();
    m_work = std::move(work);
    m_open = m_tools.viewer.opens();
    m_started = m_said = Clock::now();
    m_tools.status.say(QString::fromStdString(
        taskStatus(m_work->name.toStdString(), 0, m_work->total, 0, m_tools.separator())));
    m_timer.start(m_work->interval);
    // Comes last, so that onRunning already finds running() true.
    changed();
}

void RangeTask::stop() {
    if (!m_work) return;
    // Copied because end() destroys the work that holds it. Calling it afterwards lets the
    // callback start new work.
    const auto stopped = m_work->stopped;
    end();
    if (stopped) stopped();
}

void RangeTask::end() {
    m_timer.stop();
    m_work.reset();
    changed();
}

void RangeTask::changed() {
    if (m_tools.tasks.onRunning) m_tools.tasks.onRunning();
}

void RangeTask::tick() {
    if (!m_work) return;
    // The handle's number may name another file now; nothing more is read through it.
    if (m_tools.viewer.opens() != m_open) return stop();
    bool done = false;
    try {
        done = m_work->step(Clock::now() + kSlice);
    } catch (const std::exception& e) {
        const auto failed = m_work->failed;
        end();
        if (failed) failed(QString::fromLocal8Bit(e.what()));
        return;
    }
    if (done) {
        const auto finished = m_work->finished;
        end();
        if (finished) finished();
        return;
    }
    const auto now = Clock::now();
    if (now - m_said < kProgressEvery) return;
    m_said = now;
    const std::int64_t bytes = m_work->done();
    // The rate is the average since the start: 50,000,000 bytes in 2 seconds gives 25,000,000 a
    // second.
    const double seconds = std::chrono::duration<double>(now - m_started).count();
    m_tools.status.say(QString::fromStdString(
        taskStatus(m_work->name.toStdString(), bytes, m_work->total,
                   seconds > 0 ? static_cast<double>(bytes) / seconds : 0, m_tools.separator())));
}

}  // namespace zpeek
