#pragma once

// src/ui/app: the program's wiring. ZpeekApp makes the window, the viewer, the services and the tools
// (a line each) and joins them; beside it the command line, signals and the change watch.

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
#include "RangeTask.h"
#include "RecentFiles.h"
#include "StatusLine.h"
#include "ToolContext.h"
#include "frmAbout.h"
#include "frmEditor.h"
#include "zPeek.h"
// The tools.
#include "BookmarksController.h"
#include "ChecksumsController.h"
#include "CompareController.h"
#include "CopyAsController.h"
#include "EmbeddedController.h"
#include "FileTypeController.h"
#include "FindAllController.h"
#include "FindController.h"
#include "OverviewController.h"
#include "SaveSelectionController.h"
#include "SelectionController.h"
#include "StatsController.h"
#include "StringsController.h"
#include "StructureController.h"
#include "ValuesController.h"

namespace zpeek {

// The program: the main window, the viewer and the services they are given, wired together.
class ZpeekApp : public OpenRecorder {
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
    SelectionController& selection() { return m_selection; }
    ValuesController& values() { return m_values; }
    FindAllController& findAll() { return m_findAll; }
    FindController& find() { return m_find; }
    ChecksumsController& checksums() { return m_checksums; }
    SaveSelectionController& saveSelection() { return m_save; }
    OverviewController& overview() { return m_overview; }
    StatsController& statistics() { return m_stats; }
    StringsController& strings() { return m_strings; }
    EmbeddedController& embedded() { return m_embedded; }
    FileTypeController& fileType() { return m_fileType; }
    StructureController& structure() { return m_structure; }
    BookmarksController& bookmarks() { return m_bookmarks; }
    CompareController& compare() { return m_compare; }
    // The tools' long tasks.
    RangeTasks& tasks() { return m_tasks; }

    // How the program ends; tests replace it to observe the end instead.
    std::function<void()> quit;
    // Where Print goes; tests replace it with a PDF file.
    FileCommands::PrinterFactory printer;
    // Asks for the offset Go To shows; nothing when the user cancels. Tests replace it.
    std::function<std::optional<std::string>()> askOffset;

private:
    void recordOpened(const std::string& path) override;
    void showAbout();
    void goTo();
    void wire();
    void pageShown();
    void syncEscape();
    // Whether a search, Find or count runs.
    bool searching() const;
    std::string separator() const;
    // Where formats are looked for: the user's folder beside the settings, then the built-in ones.
    static std::vector<std::string> formatFolders();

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
    std::function<std::string()> m_sep = [this] { return separator(); };
    StatusLine m_status{m_viewer, m_window, m_sep};
    RangeTasks m_tasks;
    ToolContext m_tools{m_viewer,
                        m_window,
                        m_files,
                        m_store,
                        m_pump,
                        m_status,
                        m_messages,
                        m_tasks,
                        [this] { return m_selection.range(); },
                        [this] { return m_selection.selection(); },
                        m_sep,
                        [this] { return m_compare.filesRead(); }};
    // The tools, a line each; the panels on the right are tabs in this order.
    SelectionController m_selection{m_tools};
    ValuesController m_values{m_tools};
    FindAllController m_findAll{m_tools};
    FindController m_find{m_tools};
    CopyAsController m_copyAs{m_tools};
    SaveSelectionController m_save{m_tools};
    ChecksumsController m_checksums{m_tools};
    OverviewController m_overview{m_tools};
    StatsController m_stats{m_tools};
    StringsController m_strings{m_tools};
    StructureController m_structure{m_tools, formatFolders()};
    EmbeddedController m_embedded{m_tools};
    FileTypeController m_fileType{m_tools};
    BookmarksController m_bookmarks{m_tools};
    CompareController m_compare{m_tools};
    ChangeWatch m_changes{m_viewer, [this](const QString& text) { m_status.say(text); },
                          [this] { return searching(); }, m_sep};
};

}  // namespace zpeek
