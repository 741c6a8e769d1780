/*
 * Keeps the marks of the file on view in step between the settings, the panel and the viewer.
 * pageShown loads them under the file's path. Later edits, whether from the menu, the panel or a
 * file that shrank, pass through change, which applies them to the marks in the settings, takes
 * the result as m_marks and redraws the list. Moving between marks only reads m_marks and hands
 * the bytes to onGoTo. m_open and m_length tell which open and length m_marks was last fitted to.
 */
#include "BookmarksController.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QTimer>
#include <algorithm>

#include "BookmarksPanel.h"
#include "Cp437.h"
#include "PosixFileTable.h"
#include "RowText.h"
#include "Services.h"
#include "StartPath.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "WholeFile.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {
namespace {

const char* const kExportOverViewed = "The bookmarks cannot be exported over the file on view.";

}  // namespace

// The context is held by reference and must outlive this controller; the panel is a child of the
// window, which deletes it.
BookmarksController::BookmarksController(const ToolContext& tools)
    : m_tools(tools), m_panel(new BookmarksPanel(&tools.window)), m_store(tools.store), m_folder(tools) {
    frmEditor& window = tools.window;
    window.addPanel(m_panel);
    askName = [&window]() -> std::optional<std::string> {
        bool ok = false;
        const QString name = QInputDialog::getText(
            &window, "Bookmark", "Name of the mark (may be empty):", QLineEdit::Normal, {}, &ok);
        // An empty name is still an answer; only Cancel gives nothing, and mark() then makes no
        // mark.
        if (!ok) return std::nullopt;
        return name.toStdString();
    };
    askExportPath = [this, &window]() -> std::optional<std::string> {
        const QString folder = QFile::decodeName(m_folder.start().c_str());
        const QString path = QFileDialog::getSaveFileName(
            &window, "Export Bookmarks", folder.isEmpty() ? "bookmarks.csv" : folder + "/bookmarks.csv",
            "CSV files (*.csv)");
        if (path.isEmpty()) return std::nullopt;
        return QFile::encodeName(path).toStdString();
    };
    connect(window.action("mnuBookmark"), &QAction::triggered, this, [this] { mark(); });
    connect(window.action("mnuNextBookmark"), &QAction::triggered, this, [this] { go(true); });
    connect(window.action("mnuPreviousBookmark"), &QAction::triggered, this, [this] { go(false); });
    QAction* list = window.action("mnuBookmarks");
    connect(list, &QAction::toggled, m_panel, [panel = m_panel](bool shown) {
        panel->setVisible(shown);
        // Its tab in front once the panel has its place among the tabs.
        if (shown) QTimer::singleShot(0, panel, [panel] { panel->raise(); });
    });
    m_panel->onClosed = [list] { list->setChecked(false); };
    m_panel->onPick = [this](int row) {
        // show() adds the rows in the order of m_marks, so a row number is also the index here.
        const Bookmark& b = m_marks.list().at(static_cast<std::size_t>(row));
        if (onGoTo) onGoTo(b.offset, b.length);
    };
    m_panel->onRemove = [this](int row) {
        // A copy, because change() replaces m_marks. The mark is then looked up by offset and
        // length, not by row: another window may have changed the settings since the list was
        // drawn, and the same row could be a different mark there. One that is already gone is
        // left at that.
        const Bookmark gone = m_marks.list().at(static_cast<std::size_t>(row));
        change([&](Bookmarks& marks) {
            const auto& list = marks.list();
            const auto at = std::find_if(list.begin(), list.end(), [&](const Bookmark& b) {
                return b.offset == gone.offset && b.length == gone.length;
            });
            if (at != list.end()) marks.remove(static_cast<std::size_t>(at - list.begin()));
        });
    };
    m_panel->onExport = [this] { exportCsv(); };
}

std::string BookmarksController::key() const {
    const std::string& path = m_tools.viewer.path();
    // Relative paths name files under the folder the program was started from.
    return path.empty() || path[0] == '/' ? path : startDirectory() + "/" + path;
}

void BookmarksController::pageShown(std::optional<std::int64_t> shown) {
    const std::int64_t length = shown.value_or(-1);
    // A new open reloads the marks even when the path and length are the same. Within one open, an
    // unchanged length returns early, so paging through a file neither reads the settings nor
    // redraws the list.
    if (m_open != m_tools.viewer.opens()) {
        m_open = m_tools.viewer.opens();
        m_marks = length >= 0 ? m_store.load(key()) : Bookmarks();
    } else if (length == m_length) {
        return;
    }
    m_length = length;
    // Marks a file that is shorter now (at open, or read again) no longer holds go.
    std::size_t dropped = length >= 0 ? m_marks.fitTo(length) : 0;
    // The fit above is a trial on m_marks, so the settings are touched only when something falls
    // outside. Inside change, dropped is counted again on the marks in the settings; if another
    // window has already removed them it becomes 0 and no notice is given.
    if (dropped > 0 && change([&](Bookmarks& marks) { dropped = marks.fitTo(length); }) && dropped > 0) {
        m_tools.status.say(
            QString("%1 past the end of the file, which is shorter now, %2 dropped")
                .arg(dropped == 1 ? QString("1 bookmark") : QString("%1 bookmarks").arg(dropped))
                .arg(dropped == 1 ? "was" : "were"));
    }
    show();
}

void BookmarksController::mark() {
    const auto span = m_tools.selection();
    // FileNo is tested as well as the selection, since change() would refuse without a file only
    // after the user had typed a name.
    if (!span || m_tools.viewer.state().FileNo <= 0) {
        m_tools.status.say("Nothing is selected to mark: click a byte, or select a range");
        return;
    }
    const auto name = askName ? askName() : std::optional<std::string>("");
    if (!name) return;
    // Two failures are kept apart: change() returning false has had its say in the status line,
    // while added staying false means the list is full.
    bool added = false;
    if (!change([&](Bookmarks& marks) { added = marks.add({span->start, span->length, *name}); })) return;
    if (!added) {
        m_tools.messages.show(
            "No more bookmarks can be made: a file keeps at most " + std::to_string(Bookmarks::kMost) + ".",
            MessageIcon::Exclamation, "Bookmark");
        return;
    }
    m_tools.window.action("mnuBookmarks")->setChecked(true);
}

void BookmarksController::markAll(const std::vector<RangeSpan>& spans, const std::string& name) {
    if (m_tools.viewer.state().FileNo <= 0) return;
    std::size_t made = 0;
    if (!change([&](Bookmarks& marks) {
            // A refused span does not end the loop; made counts those taken, so 100 spans of which
            // 40 fit are reported as 40 of 100.
            for (const RangeSpan& s : spans) made += marks.add({s.start, s.length, name}) ? 1 : 0;
        }))
        return;
    m_tools.window.action("mnuBookmarks")->setChecked(true);
    m_tools.status.say(
        QString("%1 of %2 marked").arg(made).arg(spans.size()) +
        (made < spans.size() ? QString(" (a file keeps at most %1 bookmarks)").arg(Bookmarks::kMost) : ""));
}

void BookmarksController::go(bool forward) {
    const auto at = m_tools.selection();
    const auto page = m_tools.viewer.offsetOf(0);
    if (!page) return;
    // The search starts at the selection, or at the first byte of the page when nothing is
    // selected.
    const std::int64_t from = at ? at->start : *page;
    const auto b = forward ? m_marks.next(from) : m_marks.previous(from);
    // No answer in either direction is taken to mean that the file has no marks at all.
    if (!b) {
        m_tools.status.say("No bookmarks in this file: Ctrl+B marks the selection");
        return;
    }
    if (onGoTo) onGoTo(b->offset, b->length);
}

bool BookmarksController::change(const std::function<void(Bookmarks&)>& edit) {
    if (m_tools.viewer.state().FileNo <= 0) return false;
    // The edit works on the marks as the settings hold them now, not on m_marks, so it must not
    // rely on indices taken from the list on screen.
    const std::optional<Bookmarks> now = m_store.change(key(), edit);
    if (!now) {
        m_tools.status.say("The bookmarks were not changed: another Zpeek holds the settings; try again");
        return false;
    }
    // The list follows the settings, with what other windows changed meanwhile.
    m_marks = *now;
    show();
    return true;
}

void BookmarksController::show() {
    std::vector<BookmarksPanel::Row> rows;
    for (const Bookmark& b : m_marks.list()) {
        std::string bytes;
        // At most 16 bytes are read for a row: a mark of 4 bytes shows 4, one of 1000 shows its
        // first 16.
        for (const std::uint8_t v :
             m_tools.viewer.bytesAt(b.offset, static_cast<std::size_t>(std::min<std::int64_t>(16, b.length))))
            bytes += asciiChar(v);
        // Only the digits are put in upper case, so offset 26 reads 0x1A.
        rows.push_back({"0x" + QString::number(b.offset, 16).toUpper(),
                        QString::fromStdString(countText(b.length, m_tools.separator())),
                        QString::fromStdString(b.name), cp437ToUnicode(bytes)});
    }
    m_panel->showMarks(rows);
}

void BookmarksController::exportCsv() {
    const auto path = askExportPath ? askExportPath() : std::nullopt;
    if (!path) return;
    // The folder is noted before the write, so it counts as used even when the export then fails.
    m_folder.used(*path);
    try {
        // The marks written are those in m_marks, as the panel lists them; the settings are not
        // read again. The viewed file's handle and the other files being read go along, so that
        // the target can be refused if it is one of them.
        saveWhole(m_target, m_tools.files, m_tools.viewer.state().FileNo, *path, m_marks.csv(),
                  kExportOverViewed, m_tools.alsoRead());
    } catch (const SaveRefused& e) {
        // A refusal says why in full; a failure says where it failed.
        m_tools.messages.show(e.what(), MessageIcon::Exclamation, "Export Bookmarks");
        return;
    } catch (const FileError&) {
        m_tools.messages.show("The bookmarks could not be written to " + *path + ".",
                              MessageIcon::Exclamation, "Export Bookmarks");
        return;
    }
    m_tools.status.say(QString("%1 bookmarks exported to %2")
                           .arg(m_marks.list().size())
                           .arg(QFile::decodeName(path->c_str())));
}

}  // namespace zpeek
