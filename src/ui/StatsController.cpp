/*
 * Works the byte statistics out in a RangeStats while a timer polls it ten times a second for
 * progress, failure or the result. m_stats is the state of the whole: it is set only while work is
 * under way, and compute, stop and poll all go by it. stop and both outcomes in poll leave through
 * end, which tells the host.
 */
#include "StatsController.h"

#include <QAction>

#include "Services.h"
#include "StatsPanel.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolTarget.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

StatsController::StatsController(zPeek& viewer, frmEditor& window, PosixFileTable& files, StatusLine& status,
                                 MessageBox& messages, std::function<std::optional<RangeSpan>()> range,
                                 std::function<std::string()> separator)
    : m_viewer(viewer),
      m_panel(window.statistics()),
      m_files(files),
      m_status(status),
      m_messages(messages),
      m_range(std::move(range)),
      m_separator(std::move(separator)) {
    connect(window.action("mnuStatistics"), &QAction::triggered, this, [this] { compute(); });
    m_panel->onCompute = [this] { compute(); };
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

// The work reads through m_own, so it goes first; onRunning is not called here, unlike in end.
StatsController::~StatsController() {
    m_stats.reset();
}

void StatsController::compute() {
    m_panel->show();
    m_panel->raise();
    // Must come before openOwn, which closes the descriptor that work still under way reads from.
    stop();
    const auto target = toolTarget(m_viewer, m_range(), m_separator());
    if (!target) return;
    if (!openOwn(m_own, m_files, m_viewer)) return;
    const RangeSpan span = target->span;
    m_heading = target->heading;
    m_panel->showCounts(m_heading + "\nWorking them out... (Esc stops)", nullptr, m_separator());
    // 1 is the number under which openOwn opened the file in m_own.
    m_stats = std::make_unique<RangeStats>(m_own, 1, span.start, span.length);
    m_started = std::chrono::steady_clock::now();
    m_timer.start();
    if (onRunning) onRunning();
}

void StatsController::stop() {
    if (!m_stats) return;
    m_panel->showCounts(m_heading + "\nStopped before the end", nullptr, m_separator());
    m_status.say("Statistics stopped");
    end();
}

// m_stats is dropped before onRunning is called, so running() already answers false inside the
// callback. Whatever is still wanted from m_stats must be taken out before this.
void StatsController::end() {
    m_timer.stop();
    m_stats.reset();
    if (onRunning) onRunning();
}

void StatsController::poll() {
    if (!m_stats) return;
    if (!m_stats->finished()) {
        // The speed is the average since the start: 5000000 bytes after 0.5 seconds give 10000000
        // a second. With no time gone by it is 0, which avoids a division by zero.
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        const auto done = m_stats->done();
        m_status.say(QString::fromStdString(taskStatus("Statistics", done, m_stats->length(),
                                                       seconds > 0 ? static_cast<double>(done) / seconds : 0,
                                                       m_separator())));
        return;
    }
    if (const std::exception_ptr error = m_stats->error()) {
        std::string why;
        // An exception_ptr gives up its message only by being thrown again.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            why = e.what();
        }
        m_panel->showCounts(m_heading + "\nNot worked out: the file could not be read", nullptr,
                            m_separator());
        m_status.say({});
        // Ended before the message goes up, so the timer is stopped and no further poll reports
        // the same failure.
        end();
        m_messages.show("The statistics could not be worked out: " + why, MessageIcon::Exclamation,
                        "Statistics");
        return;
    }
    const ByteCounts counts = m_stats->counts();
    m_panel->showCounts(m_heading, &counts, m_separator());
    m_status.say("Statistics worked out");
    end();
}

}  // namespace zpeek
