/*
 * Saves the selected bytes to a file the user names. saveSelection takes the span and the path,
 * builds a RangeSave from them and hands the task a Work whose callbacks step that save, report
 * its progress and end it. The callbacks reach the save through m_save, so it must live from the
 * start of the task until finished, failed or stopped resets it.
 */
#include "SaveSelectionController.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>

#include "PosixFileTable.h"
#include "RangeSave.h"
#include "Services.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "WholeFile.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {
namespace {

const char* const kTitle = "Save Selection As";

}  // namespace

SaveSelectionController::SaveSelectionController(const ToolContext& tools)
    : m_tools(tools), m_task(tools), m_folder(tools) {
    frmEditor& window = tools.window;
    // An empty name means the dialog was cancelled and becomes nullopt, the answer on which
    // saveSelection returns quietly. decodeName and encodeName convert between Qt's text and the
    // file system's own bytes, which is the form the path keeps from here on.
    askPath = [this, &window]() -> std::optional<std::string> {
        const QString path =
            QFileDialog::getSaveFileName(&window, kTitle, QFile::decodeName(m_folder.start().c_str()));
        if (path.isEmpty()) return std::nullopt;
        return QFile::encodeName(path).toStdString();
    };
    QObject::connect(window.action("mnuSaveSelection"), &QAction::triggered, &window,
                     [this] { saveSelection(); });
}

SaveSelectionController::~SaveSelectionController() = default;

void SaveSelectionController::saveSelection() {
    const auto span = m_tools.selection();
    if (!span || m_tools.viewer.state().FileNo <= 0) {
        m_tools.status.say(
            "Nothing is selected: click a byte, or Shift+click, drag or Locate > Select Range for more");
        return;
    }
    const auto path = askPath ? askPath() : std::nullopt;
    if (!path) return;
    m_folder.used(*path);
    // An earlier save is stopped before m_save is replaced, because its step and done callbacks
    // read through that pointer.
    m_task.stop();
    try {
        // An exception from the constructor ends here, before any task exists, and takes the same
        // way out as a failure in the middle of the save.
        m_save = std::make_unique<RangeSave>(m_tools.files, m_tools.viewer.state().FileNo, span->start,
                                             span->length, m_target, *path, m_tools.alsoRead());
    } catch (const std::exception& e) {
        failed(QString::fromLocal8Bit(e.what()));
        return;
    }
    const QString shown = QString::fromLocal8Bit(path->c_str());
    const std::int64_t length = span->length;
    RangeTask::Work work;
    work.name = "Saving";
    work.total = length;
    work.step = [this](RangeTask::Clock::time_point deadline) { return m_save->step(deadline); };
    work.done = [this] { return m_save->saved(); };
    // shown and length are captured by value, since this runs after saveSelection has returned.
    work.finished = [this, shown, length] {
        m_save.reset();
        m_tools.status.say(QString("Saved %1 %2 to %3")
                               .arg(QString::fromStdString(countText(length, m_tools.separator())),
                                    length == 1 ? "byte" : "bytes", shown));
    };
    work.failed = [this](const QString& why) { failed(why); };
    work.stopped = [this, shown] {
        m_save.reset();  // the unfinished file goes with it
        m_tools.status.say("Save Selection stopped: " + shown + " was left as it was");
    };
    m_task.start(std::move(work));
}

void SaveSelectionController::failed(const QString& why) {
    m_save.reset();
    m_tools.status.say({});
    // A refusal says why in full; a failure says what failed.
    const std::string text = why == kSaveOverViewed || why == kSaveOverRead
                                 ? why.toStdString()
                                 : "The selection was not saved: " + why.toStdString();
    m_tools.messages.show(text, MessageIcon::Exclamation, kTitle);
}

}  // namespace zpeek
