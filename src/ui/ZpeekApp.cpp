#include "ZpeekApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

#include "Cp437.h"
#include "QtPagePrinter.h"

namespace zpeek {

ZpeekApp::ZpeekApp(std::unique_ptr<CommonDialog> dialog)
    : quit([] { QCoreApplication::exit(0); }),
      printer([] { return std::make_unique<QtPagePrinter>(); }),
      m_dialog(dialog ? std::move(dialog) : std::make_unique<QtCommonDialog>(&m_window)),
      m_fileCommands(
          m_viewer, m_window, *m_dialog, [this] { return printer(); }, [this] { exitNow(); }) {
    m_messages.setParent(&m_window);
    m_viewer.setThousandsSeparator(cp437Separator(QLocale().groupSeparator()));
    m_window.attach(m_viewer);
    m_window.onFileItem = [this](int i) { m_fileCommands.mnuFileItem(i); };
    m_window.onEditItem = [this](int i) { m_editCommands.mnuEditItem(i); };
    m_window.onFont = [this] { m_editCommands.mnuFontSizesItem(); };
    m_window.onBackColor = [this] { m_editCommands.mnuBackColorItem(); };
    m_window.onForeColor = [this] { m_editCommands.mnuForeColorItem(); };
    m_window.onAbout = [this] { showAbout(); };
    m_window.onHelp = [this] { ShowProductHelp(m_help, reinterpret_cast<std::uintptr_t>(&m_window)); };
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
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        m_window.move(s.width() / 2 - m_window.width() / 2, s.height() / 2 - m_window.height() / 2);
    }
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
