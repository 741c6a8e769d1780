#include "ZpeekApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLocale>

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
}

// The viewer goes before the window it draws on, so the window must stop calling it first.
ZpeekApp::~ZpeekApp() {
    m_window.detach();
}

void ZpeekApp::load() {
    // Start-up goes on whether or not the folder can be made current.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    FindHelpFile(m_helpEnv);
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
