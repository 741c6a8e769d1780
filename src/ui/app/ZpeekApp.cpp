#include "ZpeekApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLocale>
#include <algorithm>

#include "ByteValues.h"
#include "RowText.h"
#include "StatusText.h"
#include "StructurePrint.h"

#include <fcntl.h>

#include "Cp437.h"
#include "QtPagePrinter.h"
#include "StartPath.h"
#include "ToolTarget.h"
#include "WindowPlacement.h"

namespace zpeek {

ZpeekApp::ZpeekApp(std::unique_ptr<CommonDialog> dialog)
    : quit([] { QCoreApplication::exit(0); }),
      printer([] { return std::make_unique<QtPagePrinter>(); }),
      m_dialog(dialog ? std::move(dialog) : std::make_unique<QtCommonDialog>(&m_window)),
      m_fileCommands(
          m_viewer, m_window, *m_dialog, [this] { return printer(); }, [this] { exitNow(); },
          startDirectory()) {
    // Held open, so that a path under it opens however long it is joined, and after a rename of it.
    m_files.setStartFolder(startDirectory(), ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    askOffset = [this]() -> std::optional<std::string> {
        bool ok = false;
        const QString text = QInputDialog::getText(&m_window, "Go To",
                                                   "Offset of the byte to show, the first being 1\n"
                                                   "(decimal, or hexadecimal after 0x):",
                                                   QLineEdit::Normal, {}, &ok);
        if (!ok) return std::nullopt;
        return text.toStdString();
    };
    m_messages.setParent(&m_window);
    // A search's pauses paint the window about ten times a second.
    m_pump.setView(&m_window, std::chrono::milliseconds(100));
    m_viewer.setThousandsSeparator(cp437Separator(QLocale().groupSeparator()));
    m_window.attach(m_viewer);
    m_window.onFileItem = [this](int i) { m_fileCommands.mnuFileItem(i); };
    m_window.onEditItem = [this](int i) { m_editCommands.mnuEditItem(i); };
    m_window.onFont = [this] { m_editCommands.mnuFontSizesItem(); };
    m_window.onBackColor = [this] { m_editCommands.mnuBackColorItem(); };
    m_window.onForeColor = [this] { m_editCommands.mnuForeColorItem(); };
    m_window.onAbout = [this] { showAbout(); };
    m_window.onHelp = [this] { ShowProductHelp(m_help, reinterpret_cast<std::uintptr_t>(&m_window)); };
    m_window.onGoTo = [this] { goTo(); };
    m_window.onClose = [this](int mode) { return EndOnClose(mode); };
    m_window.onDropFile = [this](const std::string& path) { m_fileCommands.openPath(path); };
    wire();
}

void ZpeekApp::wire() {
    m_viewer.setSearchObserver(&m_status);
    m_window.onPointer = [this](int index) { m_status.pointerAt(index); };
    m_window.onWheel = [this](int notches) { m_viewer.moveBy(std::int64_t{3} * kGroupSize * notches); };
    m_window.onPaging = [this](int which) {
        if (which == 0) m_viewer.PageDown();
        if (which == 1) m_viewer.PageUp();
        if (which == 2) m_viewer.FirstPage();
        if (which == 3) m_viewer.LastPage();
    };
    // Next and Previous repeat a search that ran: before one has, the status bar says what to press.
    m_window.onRepeat = [this](bool forward) {
        if (m_find.repeats()) {
            m_find.repeat(forward);
            return true;
        }
        if (m_viewer.state().FileNo > 0 && m_viewer.state().SearchMode <= 0)
            m_status.say(
                "Nothing to repeat yet: search with Locate > Ascii, Locate > Hex or Locate > Find first; "
                "then F3 finds the next match and Shift+F3 the one before");
        return false;
    };
    // Esc stops whatever runs: a search or count, a checksum, a save.
    m_window.onEscape = [this] {
        if (m_findAll.running()) m_findAll.stop();
        if (m_find.running()) m_find.stop();
        if (m_viewer.searching()) m_viewer.mnuStop();
        m_tasks.stopAll();
    };
    m_window.onReload = [this] { m_changes.reload(); };
    m_status.busy = [this] { return searching(); };
    m_status.onEnded = [this] { syncEscape(); };
    // A search selects the match it landed on; its own line says where.
    m_status.onFound = [this](std::int64_t offset) {
        if (m_find.running()) {
            m_selection.selectSpan(offset, m_find.landed() ? m_find.landed()->length : 1, false);
            return;
        }
        const auto landed = m_viewer.landedMatch();
        m_selection.selectSpan(offset, landed ? std::max<std::int64_t>(1, landed->length) : 1, false);
    };
    m_find.onFindAll = [this](const FindAllController::Counted& find) { m_findAll.findAll(find); };
    m_findAll.findPattern = [this] { return m_find.counted(); };
    m_findAll.onPicked = [this](std::int64_t offset, std::int64_t length) {
        m_selection.selectSpan(offset, length);
    };
    m_findAll.onRunning = [this] { syncEscape(); };
    m_tasks.onRunning = [this] { syncEscape(); };
    m_selection.onChanged = [this] {
        m_values.refresh();
        m_overview.markRange();
        const auto selected = m_selection.selection();
        m_structure.selectionChanged(selected ? std::optional(selected->start) : std::nullopt);
    };
    m_strings.onPicked = [this](std::int64_t offset, std::int64_t length) {
        m_selection.goTo(offset, length);
    };
    m_structure.onPicked = [this](std::int64_t offset, std::int64_t length) {
        m_selection.goTo(offset, length);
    };
    m_embedded.onPicked = [this](std::int64_t offset, std::int64_t length) {
        m_selection.goTo(offset, length);
    };
    m_embedded.onApplyStructure = [this](std::int64_t offset, const char* format) {
        m_structure.applyHere(offset, format ? format : "");
    };
    m_bookmarks.onGoTo = [this](std::int64_t offset, std::int64_t length) {
        m_selection.goTo(offset, length);
    };
    m_compare.onGoTo = [this](std::int64_t offset, std::int64_t length) { m_selection.goTo(offset, length); };
    m_compare.fieldAt = [this](std::int64_t offset) { return m_structure.fieldAt(offset); };
    m_status.fieldAt = [this](std::int64_t offset) { return m_structure.fieldAt(offset); };
    m_compare.onSlices = [this](const std::vector<std::pair<std::int64_t, std::int64_t>>& slices) {
        m_overview.markDifferences(slices);
    };
    m_compare.askPath = [this] { return m_fileCommands.chooseFile("Compare With"); };
    m_findAll.onBookmarkAll = [this](const std::vector<RangeSpan>& spans, const std::string& text) {
        m_bookmarks.markAll(spans, "Find all: " + text);
    };
    m_window.onPageShown = [this] { pageShown(); };
    syncEscape();
}

void ZpeekApp::pageShown() {
    syncEscape();
    // The length is asked once for everything that follows the page.
    const auto length = lengthOnView(m_viewer);
    const ViewedFile now = viewedFile(m_viewer, length);
    m_status.pageShown(length);
    m_selection.pageShown(length);
    m_bookmarks.pageShown(length);
    m_overview.pageShown(now);
    m_findAll.pageShown(now);
    m_find.pageShown();
    m_checksums.pageShown(now);
    m_stats.pageShown(now);
    m_strings.pageShown(now);
    m_structure.pageShown(now);
    m_embedded.pageShown(now);
    m_fileType.pageShown(now);
    m_compare.pageShown(now);
    m_values.refresh();
}

std::vector<std::string> ZpeekApp::formatFolders() {
    const std::string user =
        ks::FormatLibrary::userFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    return ks::FormatLibrary::standardFolders(ks::programFolder(), user);
}

std::string ZpeekApp::separator() const {
    return cp437Separator(QLocale().groupSeparator());
}

void ZpeekApp::syncEscape() {
    // Esc stops a search or a task only while one runs; otherwise it is the key of whatever has the focus.
    m_window.action("actStopSearch")->setEnabled(searching() || m_tasks.running());
}

bool ZpeekApp::searching() const {
    return m_viewer.searching() || m_findAll.running() || m_find.running();
}

// The viewer goes before the window it draws on, so the window must stop calling it first.
ZpeekApp::~ZpeekApp() {
    m_window.detach();
}

void ZpeekApp::load() {
    // Start-up goes on whether or not the folder can be made current.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    FindHelpFile(m_helpEnv);
    // The inspector is shown as the user last left it, before the window is sized and centred.
    m_values.load();
    m_overview.load();
    m_window.resize(m_window.sizeHint());
    centreWindowFramed(&m_window, [this] { return availableArea(&m_window); });
    m_recent.LoadRecentFiles();
}

void ZpeekApp::show() {
    m_window.show();
}

void ZpeekApp::recordOpened(const std::string& path) {
    if (!m_recent.AddRecentFile(path))
        m_status.say("The recent files were not updated: another Zpeek holds the settings");
    m_recent.LoadRecentFiles();
}

void ZpeekApp::showAbout() {
    frmAbout about(&m_window);
    about.onClose = [this](int mode) { return EndOnClose(mode); };
    m_about = &about;
    about.showModal();
    m_about = nullptr;
}

void ZpeekApp::goTo() {
    // Without a file there is nothing to go to, so nothing is asked.
    if (m_viewer.state().FileNo <= 0) return;
    if (const auto text = askOffset()) m_viewer.GoTo(*text);
}

bool ZpeekApp::EndOnClose(int mode) {
    if (mode != 0 && mode != 3) return true;
    if (m_ending) return true;
    m_ending = true;
    if (m_about) m_about->unload();
    m_window.hide();
    exitNow();
    return true;
}

void ZpeekApp::exitNow() {
    // A search running in a pause of the event loop must not outlive the program's end, nor a task.
    m_viewer.stopSearches();
    m_tasks.stopAll();
    quit();
}

}  // namespace zpeek
