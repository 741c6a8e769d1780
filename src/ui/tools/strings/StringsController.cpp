/*
 * Finds runs of printable characters in a span and lists them in a panel. find opens the file in
 * m_own, builds a StringsFinder on it and starts a task whose step collects runs into m_runs; the
 * list in the panel is filled only when the task ends, whether finished, failed or stopped. The
 * finder's count and the size of m_runs are separate, because the list is capped and the count is
 * not. A pick goes back out through onPicked as an offset and a length in bytes.
 */
#include "StringsController.h"

#include <QAction>
#include <algorithm>

#include "Services.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "StringsFinder.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

StringsController::StringsController(const ToolContext& tools)
    : m_tools(tools), m_panel(new StringsPanel(&tools.window)), m_task(tools) {
    tools.window.addPanel(m_panel);
    QObject::connect(tools.window.action("mnuStrings"), &QAction::triggered, m_panel, [this] { find(); });
    m_panel->onFind = [this] { find(); };
    m_panel->onPick = [this](const FoundString& run) {
        // A run's length is in characters, and a UTF-16 character takes two bytes here: a run of
        // 10 covers 20 bytes.
        const auto length = run.length * (m_utf16 ? 2 : 1);
        if (onPicked) onPicked(run.offset, length);
    };
}

StringsController::~StringsController() = default;

void StringsController::pageShown(const ViewedFile& now) {
    if (!m_result.lostTo(now)) return;
    // The task is stopped first, so no further step adds runs of the old file once the list is
    // cleared.
    m_task.stop();
    m_runs.clear();
    m_panel->showRuns({});
    m_panel->showCount({});
}

void StringsController::find() {
    const auto target = beginTool(m_panel, m_tools);
    if (!target) return;
    m_task.stop();
    // The finder's threads read through m_own, so they end before it is opened again.
    m_finder.reset();
    if (!openOwn(m_own, m_tools.files, m_tools.viewer)) return;
    const RangeSpan span = target->span;
    const QString heading = target->heading;
    m_result.own(viewedFile(m_tools.viewer));
    // Kept for as long as these runs are listed: the check box may change afterwards, but a pick
    // must turn characters into bytes the way the runs were found.
    m_utf16 = m_panel->utf16();
    m_finder =
        std::make_unique<StringsFinder>(m_own, 1, span.start, span.length, m_panel->minLength(), m_utf16);
    m_runs.clear();
    m_panel->showRuns({});
    m_panel->showCount(heading + ": finding... (Esc stops)");
    // Reads m_runs.size(), so the endings must call it before they move m_runs into the panel.
    // With 150000 found and 100000 kept, the text adds that the first 100000 are listed.
    auto counted = [this, heading](const char* how) {
        const std::int64_t n = m_finder->count();
        std::string text = countText(n, m_tools.separator()) + (n == 1 ? " string" : " strings");
        if (static_cast<std::size_t>(n) > m_runs.size())
            text += ", the first " +
                    countText(static_cast<std::int64_t>(m_runs.size()), m_tools.separator()) + " listed";
        return heading + ": " + QString::fromStdString(text) + how;
    };
    RangeTask::Work work;
    work.name = "Strings";
    work.total = span.length;
    work.step = [this](RangeTask::Clock::time_point deadline) {
        return m_finder->step(deadline, [this](std::int64_t offset, std::string_view text) {
            // A long run comes in parts, all with its offset: only its first characters are kept.
            if (!m_runs.empty() && m_runs.back().offset == offset) {
                FoundString& run = m_runs.back();
                // Takes only what still fits: with 1000 characters kept, 24 more of the 1024. The
                // inner min keeps the unsigned subtraction from wrapping, and a full text takes
                // nothing.
                run.text.append(
                    text.substr(0, FoundString::kShown - std::min(FoundString::kShown, run.text.size())));
                // Grows by the whole part even when no text is kept, so the length stays that of
                // the full run.
                run.length += static_cast<std::int64_t>(text.size());
            } else if (m_runs.size() < kListed) {
                // Once the list is full, later runs fall through both branches and appear only in
                // the finder's count.
                m_runs.push_back({offset, std::string(text.substr(0, FoundString::kShown)),
                                  static_cast<std::int64_t>(text.size())});
            }
        });
    };
    work.done = [this] { return m_finder->done(); };
    work.finished = [this, counted] {
        m_panel->showCount(counted(""));
        m_tools.status.say(counted(""));
        m_panel->showRuns(std::move(m_runs));
        // A moved-from vector has no promised content, so it is cleared to a known empty state.
        m_runs.clear();
    };
    work.failed = [this, counted](const QString& why) {
        m_panel->showCount(counted(" before a read error"));
        // The runs found before the error are still listed and can be picked.
        m_panel->showRuns(std::move(m_runs));
        m_tools.status.say({});
        m_tools.messages.show("The strings could not all be found: " + why.toStdString(),
                              MessageIcon::Exclamation, "Strings");
    };
    work.stopped = [this, counted] {
        m_panel->showCount(counted(" before it was stopped"));
        m_panel->showRuns(std::move(m_runs));
        m_tools.status.say("Strings stopped");
    };
    m_task.start(std::move(work));
}

}  // namespace zpeek
