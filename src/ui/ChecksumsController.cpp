/*
 * Runs the checksum work as a RangeTask over one span. compute settles the span and heading, makes
 * m_sums and hands the task callbacks that feed it, report how far it is and write the outcome to
 * the panel. Finished, failed and stopped each drop m_sums, so it lives no longer than the work it
 * serves.
 */
#include "ChecksumsController.h"

#include <QAction>

#include "ChecksumsPanel.h"
#include "RangeChecksums.h"
#include "Services.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolTarget.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

// separator is needed twice: m_separator copies it before m_task moves it away, an order set by
// the member declarations in the header.
ChecksumsController::ChecksumsController(zPeek& viewer, frmEditor& window, FileHandles& files,
                                         StatusLine& status, MessageBox& messages,
                                         std::function<std::optional<RangeSpan>()> range,
                                         std::function<std::string()> separator)
    : m_viewer(viewer),
      m_panel(window.checksums()),
      m_files(files),
      m_status(status),
      m_messages(messages),
      m_range(std::move(range)),
      m_separator(separator),
      m_task(viewer, status, std::move(separator)) {
    QObject::connect(window.action("mnuChecksums"), &QAction::triggered, &window, [this] { compute(); });
    m_panel->onCompute = [this] { compute(); };
}

// Defined here, where RangeChecksums is a complete type; the header only declares it, and the
// unique_ptr needs the whole type to delete it.
ChecksumsController::~ChecksumsController() = default;

void ChecksumsController::compute() {
    m_panel->show();
    m_panel->raise();
    const auto target = toolTarget(m_viewer, m_range(), m_separator());
    if (!target) return;
    const RangeSpan span = target->span;
    const QString heading = target->heading;
    // The running task's callbacks reach the sums through m_sums, so it has to stop before m_sums
    // is replaced.
    m_task.stop();
    m_sums = std::make_unique<RangeChecksums>(m_files, m_viewer.state().FileNo, span.start, span.length);
    m_panel->showSums(heading + "\nWorking them out... (Esc stops)", {});
    RangeTask::Work work;
    work.name = "Checksums";
    work.total = span.length;
    work.step = [this](RangeTask::Clock::time_point deadline) { return m_sums->step(deadline); };
    work.done = [this] { return m_sums->fed(); };
    // These callbacks can run after compute has returned, so they hold their own copy of the
    // heading.
    work.finished = [this, heading] {
        // Copied out, as m_sums is reset below.
        const RangeChecksums::Sums s = m_sums->sums();
        m_panel->showSums(heading, {QString::fromStdString(s.crc32), QString::fromStdString(s.md5),
                                    QString::fromStdString(s.sha1), QString::fromStdString(s.sha256),
                                    QString::fromStdString(s.sha512)});
        m_status.say("Checksums worked out");
        m_sums.reset();
    };
    work.failed = [this, heading](const QString& why) {
        m_panel->showSums(heading + "\nNot worked out: the file could not be read", {});
        m_status.say({});
        m_messages.show("The checksums could not be worked out: " + why.toStdString(),
                        MessageIcon::Exclamation, "Checksums");
        m_sums.reset();
    };
    work.stopped = [this, heading] {
        m_panel->showSums(heading + "\nStopped before the end", {});
        m_status.say("Checksums stopped");
        m_sums.reset();
    };
    m_task.start(std::move(work));
}

}  // namespace zpeek
