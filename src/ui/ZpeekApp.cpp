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

#include <fcntl.h>

#include "Cp437.h"
#include "QtPagePrinter.h"
#include "StartPath.h"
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
    wireStatus();
}

void ZpeekApp::wireStatus() {
    m_viewer.setSearchObserver(this);
    m_window.onPointer = [this](int index) { pointerAt(index); };
    // The clicked row has marked the byte already; the inspector shows it.
    m_window.onSelect = [this](int index) { inspect(index); };
    m_window.onMoveSelection = [this](int delta) { moveSelection(delta); };
    m_window.onWheel = [this](int notches) { m_viewer.moveBy(std::int64_t{3} * kGroupSize * notches); };
    m_window.onPaging = [this](int which) {
        if (which == 0) m_viewer.PageDown();
        if (which == 1) m_viewer.PageUp();
        if (which == 2) m_viewer.FirstPage();
        if (which == 3) m_viewer.LastPage();
    };
    m_window.onEscape = [this] {
        if (m_viewer.findingAll()) m_viewer.stopFindAll();
        if (m_viewer.searching()) m_viewer.mnuStop();
    };
    m_window.onReload = [this] { m_changes.reload(); };
    QObject::connect(m_window.action("mnuFindAll"), &QAction::triggered, &m_window, [this] { findAll(); });
    m_window.findAll()->onPick = [this](std::int64_t offset) {
        m_viewer.showMatch(offset);
        inspect(0);
    };
    syncEscape();
    m_window.onPageShown = [this] {
        syncEscape();
        // The list belongs to the file it was made for.
        if (m_listedOpen != 0 && m_listedOpen != m_viewer.opens()) {
            m_window.findAll()->clear();
            m_listedOpen = 0;
        }
        std::optional<std::int64_t> length;
        try {
            if (m_viewer.state().FileNo > 0) length = m_viewer.fileLength();
        } catch (const std::exception&) {
        }
        m_window.setLengthStatus(QString::fromStdString(lengthStatus(length, separator())));
        // A line about another file (how its search or count ended) does not stay beside this one.
        if (m_statusOpen != m_viewer.opens()) {
            m_statusOpen = m_viewer.opens();
            if (m_searchShown && !m_viewer.searching() && !m_viewer.findingAll()) {
                m_window.setStatus({});
                m_searchShown = false;
            }
        }
        showInspected();
    };
    QAction* inspector = m_window.action("mnuInspector");
    QObject::connect(inspector, &QAction::toggled, &m_window, [this](bool on) { showInspector(on); });
    // Closed by its own button: the menu item follows, and the choice is kept.
    m_window.inspector()->onClosed = [inspector] { inspector->setChecked(false); };
    // Brought to the front of its tab: it shows the byte of now.
    QObject::connect(m_window.inspector(), &QDockWidget::visibilityChanged, &m_window, [this](bool on) {
        if (on) showInspected();
    });
    m_window.inspector()->onByteOrder = [this] {
        const bool big = m_window.inspector()->bigEndian();
        m_store.exclusive("ZPEEK",
                          [&] { m_store.write("ZPEEK", "View", "ByteOrder", big ? "big" : "little"); });
        showInspected();
    };
}

std::string ZpeekApp::separator() const {
    return cp437Separator(QLocale().groupSeparator());
}

void ZpeekApp::pointerAt(int index) {
    const auto offset = index < 0 ? std::nullopt : m_viewer.offsetOf(index);
    const std::uint8_t value = offset ? m_viewer.state().PageBuf[static_cast<std::size_t>(index)] : 0;
    // A search's line stays until the pointer names a byte.
    if (!offset && m_searchShown) return;
    m_searchShown = false;
    m_window.setStatus(cp437ToUnicode(pointerStatus(offset, value, separator())));
}

void ZpeekApp::select(int index) {
    index = std::clamp(index, 0, kPageSize - 1);
    // Within the bytes the page holds.
    while (index > 0 && !m_viewer.offsetOf(index)) --index;
    if (!m_viewer.offsetOf(index)) return;
    m_selected = index;
    m_window.selectByte(index);
    showInspected();
}

void ZpeekApp::moveSelection(int delta) {
    // The arrows go on past the page's edges, a page at a time as PgDn and PgUp do, up to the file's ends.
    const auto at = m_viewer.offsetOf(std::max(0, m_selected));
    const auto start = m_viewer.offsetOf(0);
    if (!at || !start) return;
    std::int64_t length = 0;
    try {
        length = m_viewer.fileLength();
    } catch (const std::exception&) {
        return;
    }
    const std::int64_t target =
        std::clamp<std::int64_t>(*at + delta, 0, std::max<std::int64_t>(0, length - 1));
    if (target < *start) m_viewer.PageUp();
    if (target >= *start + kPageSize) m_viewer.PageDown();
    if (const auto now = m_viewer.offsetOf(0)) select(static_cast<int>(target - *now));
}

void ZpeekApp::inspect(int index) {
    // The inspector shows the byte without selecting it in its row, where a search's highlight stays.
    m_selected = index;
    showInspected();
}

void ZpeekApp::showInspected() {
    ValuesPanel* panel = m_window.inspector();
    if (!panel->isVisible()) return;
    const auto offset = m_selected < 0 ? std::nullopt : m_viewer.offsetOf(m_selected);
    if (!offset) {
        panel->showNothing();
        return;
    }
    const std::vector<std::uint8_t> bytes = m_viewer.bytesAt(*offset, kInspectedBytes);
    if (bytes.empty()) {
        panel->showNothing();
        return;
    }
    const std::string heading = pointerStatus(offset, bytes[0], separator());
    panel->showValues(cp437ToUnicode(heading.substr(0, heading.find(':'))),
                      inspectBytes(bytes.data(), bytes.size(), panel->bigEndian()));
}

void ZpeekApp::showInspector(bool shown) {
    m_window.inspector()->setVisible(shown);
    // In front of the Find all panel where the two share the place, once the layout has them as tabs.
    if (shown)
        QTimer::singleShot(0, m_window.inspector(), [panel = m_window.inspector()] { panel->raise(); });
    m_store.exclusive("ZPEEK", [&] { m_store.write("ZPEEK", "View", "Inspector", shown ? "1" : "0"); });
    showInspected();
}

void ZpeekApp::findAll() {
    FindAllPanel* panel = m_window.findAll();
    panel->show();
    panel->raise();  // its tab in front, where the inspector shares the place
    panel->clear();
    panel->showCount("Counting...");
    const auto result = m_viewer.FindAll(panel->hex() ? SearchKind::Hex : SearchKind::Ascii);
    syncEscape();
    if (!result) {
        panel->clear();
        return;
    }
    FindAllSummary found;
    found.count = result->count;
    found.firstDigit = result->firstDigit;
    found.listed = result->hits.size();
    found.hex = panel->hex();
    found.complete = result->complete;
    found.readErrorAt = result->readErrorAt;
    found.stoppedAt = result->stoppedAt;
    found.impossible = result->impossible;
    const QString text = QString::fromStdString(findAllStatus(found, separator()));
    panel->showCount(text);
    m_window.setStatus(text);
    m_searchShown = true;
    panel->showMatches(std::move(result->hits), [this](std::int64_t offset) {
        const std::vector<std::uint8_t> bytes = m_viewer.bytesAt(offset, 16);
        std::string shown;
        for (const std::uint8_t b : bytes) shown += asciiChar(b);
        return cp437ToUnicode(shown);
    });
    m_listedOpen = m_viewer.opens();
}

void ZpeekApp::syncEscape() {
    // Esc stops a search only while one runs; otherwise it is the key of whatever has the focus.
    m_window.action("actStopSearch")->setEnabled(m_viewer.searching() || m_viewer.findingAll());
}

void ZpeekApp::searchStarted(std::int64_t from) {
    m_window.action("actStopSearch")->setEnabled(true);
    m_searchStarted = std::chrono::steady_clock::now();
    m_searchFrom = from;
}

void ZpeekApp::searchProgress(std::int64_t examined, std::int64_t length) {
    m_searchShown = true;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_searchStarted).count();
    const double rate = seconds > 0 ? static_cast<double>(examined - m_searchFrom) / seconds : 0;
    m_window.setStatus(QString::fromStdString(progressStatus(examined, length, rate, separator())));
}

void ZpeekApp::searchEnded(End how, std::int64_t offset) {
    syncEscape();
    m_searchShown = true;
    m_window.setStatus(QString::fromStdString(endStatus(how, offset, separator())));
    const auto start = m_viewer.offsetOf(0);
    if (how == End::Found && start && offset >= *start && offset < *start + kPageSize)
        inspect(static_cast<int>(offset - *start));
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
    if (m_store.read("ZPEEK", "View", "Inspector") == "1") m_window.action("mnuInspector")->setChecked(true);
    m_window.inspector()->setBigEndian(m_store.read("ZPEEK", "View", "ByteOrder") == "big");
    m_window.adjustSize();
    centreWindowFramed(&m_window, [this] { return availableArea(&m_window); });
    m_recent.LoadRecentFiles();
}

void ZpeekApp::show() {
    m_window.show();
}

void ZpeekApp::recordOpened(const std::string& path) {
    m_recent.AddRecentFile(path);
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
    // A search running in a pause of the event loop must not outlive the program's end.
    m_viewer.stopSearches();
    quit();
}

}  // namespace zpeek
