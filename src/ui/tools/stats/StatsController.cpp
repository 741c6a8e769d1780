/*
 * Works out byte statistics for a span and shows them in a panel. compute takes the span from
 * beginTool, opens the file again in m_own, starts a RangeStats on it and gives the task a Work
 * that watches it. Each ending puts its own text in the panel under the same heading and then
 * drops m_stats. pageShown discards a result that no longer belongs to the file on view.
 */
#include "StatsController.h"

#include <QAction>

#include "RangeStats.h"
#include "StatsPanel.h"
#include "StatusLine.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "frmEditor.h"

namespace zpeek {

StatsController::StatsController(const ToolContext& tools)
    : m_tools(tools), m_panel(new StatsPanel(&tools.window)), m_task(tools) {
    tools.window.addPanel(m_panel);
    QObject::connect(tools.window.action("mnuStatistics"), &QAction::triggered, m_panel,
                     [this] { compute(); });
    m_panel->onCompute = [this] { compute(); };
}

StatsController::~StatsController() = default;

void StatsController::pageShown(const ViewedFile& now) {
    if (!m_result.lostTo(now)) return;
    // Stopping comes before emptying the panel, so no later slice can fill it again with the old
    // file's counts.
    m_task.stop();
    m_panel->showCounts({}, nullptr, m_tools.separator());
}

void StatsController::compute() {
    const auto target = beginTool(m_panel, m_tools);
    m_task.stop();
    if (!target) return;
    if (!openOwn(m_own, m_tools.files, m_tools.viewer)) return;
    const RangeSpan span = target->span;
    const QString heading = target->heading;
    m_result.own(viewedFile(m_tools.viewer));
    m_panel->showCounts(workingText(heading), nullptr, m_tools.separator());
    m_stats = std::make_unique<RangeStats>(m_own, 1, span.start, span.length);
    RangeTask::Work work;
    work.name = "Statistics";
    work.total = span.length;
    // The counting runs on threads of its own; a slice only looks at how it goes.
    work.interval = std::chrono::milliseconds(100);
    work.step = [this](RangeTask::Clock::time_point) {
        if (!m_stats->finished()) return false;
        // An exception kept from the counting is thrown again here, in the task's own step,
        // instead of passing for a finished result.
        if (const std::exception_ptr error = m_stats->error()) std::rethrow_exception(error);
        return true;
    };
    work.done = [this] { return m_stats->done(); };
    work.finished = [this, heading] {
        // A local copy is enough: showCounts copies what the pointer refers to, and m_stats can go
        // afterwards.
        const ByteCounts counts = m_stats->counts();
        m_panel->showCounts(heading, &counts, m_tools.separator());
        m_tools.status.say("Statistics worked out");
        m_stats.reset();
    };
    work.failed = [this, heading](const QString& why) {
        m_panel->showCounts(unreadText(heading), nullptr, m_tools.separator());
        m_stats.reset();
        toolFailed(m_tools, "The statistics", why.toStdString(), "Statistics");
    };
    work.stopped = [this, heading] {
        m_panel->showCounts(stoppedText(heading), nullptr, m_tools.separator());
        m_tools.status.say("Statistics stopped");
        m_stats.reset();
    };
    m_task.start(std::move(work));
}

}  // namespace zpeek
