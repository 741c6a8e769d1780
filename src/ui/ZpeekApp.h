#pragma once

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "ChangeWatch.h"
#include "ChmHelpViewer.h"
#include "EditCommands.h"
#include "FileCommands.h"
#include "PosixFileTable.h"
#include "QtCommonDialog.h"
#include "QtServices.h"
#include "QtSettingsStore.h"
#include "RecentFiles.h"
#include "frmAbout.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

// The program: the main window, the viewer and the services they are given, wired together.
class ZpeekApp : public OpenRecorder, public SearchObserver {
public:
    // dialog stands in for the open, font and colour dialogs; by default they are Qt's. Made before
    // load, it takes the current folder as the one the program was started from.
    explicit ZpeekApp(std::unique_ptr<CommonDialog> dialog = nullptr);
    ~ZpeekApp() override;

    // The main window's Load: the program's folder becomes the current directory, the help file is
    // looked up, the window is centred and the recent files are shown.
    void load();
    // Shows the main window.
    void show();
    // The shared close rule: a close by the user (0) or the task manager (3) unloads both windows and
    // ends the program; any other close goes ahead. Returns whether the window may close.
    bool EndOnClose(int mode);
    // Ends the program at once, without close notifications (File > Exit).
    void exitNow();

    frmEditor& window() { return m_window; }
    zPeek& viewer() { return m_viewer; }
    FileCommands& fileCommands() { return m_fileCommands; }
    ChangeWatch& changes() { return m_changes; }
    EditCommands& editCommands() { return m_editCommands; }
    CommonDialog& dialog() { return *m_dialog; }
    ChmHelpViewer& help() { return m_help; }
    const std::string& helpFile() const { return m_helpEnv.helpFile(); }
    // The About window while it is shown.
    frmAbout* about() const { return m_about; }

    // How the program ends; tests replace it to observe the end instead.
    std::function<void()> quit;
    // Where Print goes; tests replace it with a PDF file.
    FileCommands::PrinterFactory printer;
    // Asks for the offset Go To shows; nothing when the user cancels. Tests replace it.
    std::function<std::optional<std::string>()> askOffset;

private:
    void recordOpened(const std::string& path) override;
    void searchStarted(std::int64_t from) override;
    void searchProgress(std::int64_t examined, std::int64_t length) override;
    void searchEnded(End how, std::int64_t offset) override;
    void showAbout();
    void goTo();
    void wireStatus();
    void pointerAt(int index);
    void select(int index);
    void moveSelection(int delta);
    void inspect(int index);
    void showInspected();
    void showInspector(bool shown);
    void findAll();
    void syncEscape();
    std::string separator() const;

    PosixFileTable m_files;
    QtSettingsStore m_store;
    QtEventPump m_pump;
    QtMessageBox m_messages;
    QtHelpEnvironment m_helpEnv;
    frmEditor m_window;
    std::unique_ptr<CommonDialog> m_dialog;
    ChmHelpViewer m_help{&m_window, m_messages};
    RecentFiles m_recent{m_store, m_window};
    zPeek m_viewer{m_window, m_files, m_messages, m_pump, *this};
    FileCommands m_fileCommands;
    EditCommands m_editCommands{m_window, *m_dialog};
    QPointer<frmAbout> m_about;
    bool m_ending = false;
    int m_selected = -1;  // byte index of the page the inspector shows, -1 for none
    std::chrono::steady_clock::time_point m_searchStarted;
    std::int64_t m_searchFrom = 0;
    std::uint64_t m_listedOpen = 0;  // the open of the file the Find all list belongs to (0: none)
    std::uint64_t m_statusOpen = 0;  // the open of the file the status line was last about
    ChangeWatch m_changes{m_viewer,
                          [this](const QString& text) {
                              m_window.setStatus(text);
                              m_searchShown = !text.isEmpty();
                          },
                          [this] { return m_viewer.searching() || m_viewer.findingAll(); },
                          [this] { return separator(); }};
    bool m_searchShown = false;  // the status line shows a search's progress
};

}  // namespace zpeek
