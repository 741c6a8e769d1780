/*
 * Scans the whole file on view in slices and hands the finds to the panel when the task finishes,
 * fails or is stopped. scan opens a descriptor for the scan alone, and the task's closures work on
 * m_scan, m_own, m_finds and m_found, so the task is stopped before these are replaced. Once
 * handed over, the list lives in the panel, and picks, structures and the CSV are taken from
 * there.
 */
#include "EmbeddedController.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>

#include "EmbeddedPanel.h"
#include "Services.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "WholeFile.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

namespace {

const char* const kExportOverViewed = "The list cannot be exported over the file on view.";

}  // namespace

EmbeddedController::EmbeddedController(const ToolContext& tools)
    : m_tools(tools), m_panel(new EmbeddedPanel(&tools.window)), m_task(tools), m_folder(tools) {
    tools.window.addPanel(m_panel);
    connect(tools.window.action("mnuScanEmbedded"), &QAction::triggered, this, [this] { scan(); });
    m_panel->onScan = [this] { scan(); };
    m_panel->onPick = [this](const EmbeddedFind& f) {
        // A find of unknown length (negative) or of length 0 still selects one byte.
        if (onPicked) onPicked(f.find.offset, std::max<std::int64_t>(1, f.find.length));
    };
    m_panel->onApply = [this] {
        // picked() points into the panel's list or is null, so it is used at once and not kept.
        if (const EmbeddedFind* f = m_panel->picked(); f && onApplyStructure)
            onApplyStructure(f->find.offset, f->find.format->structure);
    };
    m_panel->onExport = [this] {
        // With askExportPath unset the export ends quietly, just as when the user cancels.
        if (const auto path = askExportPath ? askExportPath() : std::nullopt) exportCsv(*path);
    };
    askExportPath = [this]() -> std::optional<std::string> {
        const QString folder = QFile::decodeName(m_folder.start().c_str());
        const QString path = QFileDialog::getSaveFileName(
            &m_tools.window, "Export Embedded Files", (folder.isEmpty() ? "" : folder + "/") + "embedded.csv",
            "CSV files (*.csv)");
        if (path.isEmpty()) return std::nullopt;
        return QFile::encodeName(path).toStdString();
    };
}

EmbeddedController::~EmbeddedController() = default;

void EmbeddedController::pageShown(const ViewedFile& now) {
    if (!m_result.lostTo(now)) return;
    // Stopped first, because a step appends to m_finds; clearing the panel afterwards also removes
    // a partial list, should stopping deliver one.
    m_task.stop();
    m_finds.clear();
    m_panel->showFinds({});
    m_panel->showCount({});
}

void EmbeddedController::scan() {
    m_panel->show();
    m_panel->raise();
    const auto length = lengthOnView(m_tools.viewer);
    // The panel is already in front by now, but its last list stays as it was.
    if (!length) return;
    m_task.stop();
    // The old scan was built on m_own, so it goes before openOwn opens the file there again. If
    // that fails, m_scan stays null and no task starts.
    m_scan.reset();
    if (!openOwn(m_own, m_tools.files, m_tools.viewer)) return;
    m_result.own(viewedFile(m_tools.viewer));
    m_scan = std::make_unique<EmbeddedScan>(m_own, 1, 0, 2);
    m_finds.clear();
    m_found = 0;
    m_panel->showFinds({});
    m_panel->showCount("Scanning for embedded files... (Esc stops)");
    // Takes how many were found and how many are kept: with 100,002 found and 100,000 kept, the
    // text gives the total and adds that the first 100,000 are listed. how is put at the end and
    // tells of a scan cut short.
    auto counted = [this](const char* how) {
        std::string text =
            countText(m_found, m_tools.separator()) + (m_found == 1 ? " embedded file" : " embedded files");
        if (m_found > static_cast<std::int64_t>(m_finds.size()))
            text += ", the first " +
                    countText(static_cast<std::int64_t>(m_finds.size()), m_tools.separator()) + " listed";
        return QString::fromStdString(text) + how;
    };
    RangeTask::Work work;
    work.name = "Embedded files";
    work.total = m_scan->total();
    work.step = [this](RangeTask::Clock::time_point deadline) {
        return m_scan->step(deadline, [this](const EmbeddedScan::Find& f) {
            // The count before the increment is compared, so finds 0 to 99,999 are described and
            // kept. Later ones are counted without the cost of a description.
            if (m_found++ < static_cast<std::int64_t>(kListed))
                m_finds.push_back({f, describeFind(m_own, 1, f)});
        });
    };
    work.done = [this] { return m_scan->done(); };
    // The count says how many are listed, so it is worked out before the list is handed over.
    const auto show = [this, counted](const char* how) {
        const QString text = counted(how);
        m_panel->showCount(text);
        m_panel->showFinds(std::move(m_finds));
        // A moved-from vector has no promised contents, so it is emptied explicitly.
        m_finds.clear();
        return text;
    };
    work.finished = [this, show] { m_tools.status.say(show("")); };
    work.failed = [this, show](const QString& why) {
        show(" before a read error");
        toolFailed(m_tools, "The embedded files", why.toStdString(), "Embedded Files");
    };
    work.stopped = [this, show] {
        show(" before the scan was stopped");
        m_tools.status.say("The scan for embedded files stopped");
    };
    m_task.start(std::move(work));
}

void EmbeddedController::exportCsv(const std::string& path) {
    // Noted before the write, so the folder counts as used even when the export is refused or
    // fails.
    m_folder.used(path);
    try {
        // Writes what the panel lists: kListed rows at most, and none while a scan is still
        // running. A refusal is shown in its own words, a file error with the path, and both
        // return before the status line reports success.
        saveWhole(m_target, m_tools.files, m_tools.viewer.state().FileNo, path, embeddedCsv(m_panel->finds()),
                  kExportOverViewed, m_tools.alsoRead());
    } catch (const SaveRefused& e) {
        m_tools.messages.show(e.what(), MessageIcon::Exclamation, "Export Embedded Files");
        return;
    } catch (const FileError&) {
        m_tools.messages.show("The list could not be written to " + path + ".", MessageIcon::Exclamation,
                              "Export Embedded Files");
        return;
    }
    m_tools.status.say("The embedded files were exported to " + QFile::decodeName(path.c_str()));
}

}  // namespace zpeek
