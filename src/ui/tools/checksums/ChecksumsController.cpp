#include "ChecksumsController.h"

#include <QAction>

#include "ChecksumsPanel.h"
#include "PosixFileTable.h"
#include "RangeChecksums.h"
#include "StatusLine.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

ChecksumsController::ChecksumsController(const ToolContext& tools)
    : m_tools(tools), m_panel(new ChecksumsPanel(&tools.window)), m_task(tools) {
    tools.window.addPanel(m_panel);
    QObject::connect(tools.window.action("mnuChecksums"), &QAction::triggered, m_panel,
                     [this] { compute(); });
    m_panel->onCompute = [this] { compute(); };
}

ChecksumsController::~ChecksumsController() = default;

void ChecksumsController::pageShown(const ViewedFile& now) {
    if (!m_result.lostTo(now)) return;
    m_task.stop();
    m_panel->showSums({}, {});
}

void ChecksumsController::compute() {
    const auto target = beginTool(m_panel, m_tools);
    if (!target) return;
    const RangeSpan span = target->span;
    const QString heading = target->heading;
    m_task.stop();
    m_result.own(viewedFile(m_tools.viewer));
    m_sums = std::make_unique<RangeChecksums>(m_tools.files, m_tools.viewer.state().FileNo, span.start,
                                              span.length);
    m_panel->showSums(workingText(heading), {});
    RangeTask::Work work;
    work.name = "Checksums";
    work.total = span.length;
    work.step = [this](RangeTask::Clock::time_point deadline) { return m_sums->step(deadline); };
    work.done = [this] { return m_sums->fed(); };
    work.finished = [this, heading] {
        const RangeChecksums::Sums s = m_sums->sums();
        m_panel->showSums(heading, {QString::fromStdString(s.crc32), QString::fromStdString(s.md5),
                                    QString::fromStdString(s.sha1), QString::fromStdString(s.sha256),
                                    QString::fromStdString(s.sha512)});
        m_tools.status.say("Checksums worked out");
        m_sums.reset();
    };
    work.failed = [this, heading](const QString& why) {
        m_panel->showSums(unreadText(heading), {});
        toolFailed(m_tools, "The checksums", why.toStdString(), "Checksums");
        m_sums.reset();
    };
    work.stopped = [this, heading] {
        m_panel->showSums(stoppedText(heading), {});
        m_tools.status.say("Checksums stopped");
        m_sums.reset();
    };
    m_task.start(std::move(work));
}

}  // namespace zpeek
