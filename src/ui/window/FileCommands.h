#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CommonDialog.h"
#include "PagePrinter.h"

namespace zpeek {

class frmEditor;
class zPeek;

// The File menu: Open, Print, the three recent files and Exit, by item index.
class FileCommands {
public:
    using PrinterFactory = std::function<std::unique_ptr<PagePrinter>()>;

    // startDir: the folder the program was started from, where the open dialog starts until a file
    // is on view.
    FileCommands(zPeek& viewer, frmEditor& window, CommonDialog& dialog, PrinterFactory printer,
                 std::function<void()> exitNow, std::string startDir);

    // The menu handler; a failure other than the open's own messages ends the command silently.
    void mnuFileItem(int index);
    // Opens path as the open command does, keeping it as the current file.
    void openPath(const std::string& path);
    // Asks for a file with the open dialog titled title, starting where Open starts; nothing when the user
    // cancels.
    std::optional<std::string> chooseFile(const std::string& title = "Open");

    // "All Files (*.*)" lists every file: on Linux its pattern is "*", since "*.*" would hide names
    // without a dot.
    static constexpr const char* kOpenFilter =
        "All Files (*.*)|*|Text Files (*.txt)|*.txt|Batch Files (*.bat)|*.bat";

private:
    void open();
    void print();

    zPeek& m_viewer;
    frmEditor& m_window;
    CommonDialog& m_dialog;
    PrinterFactory m_printer;
    std::function<void()> m_exitNow;
    std::string m_startDir;
    std::string m_fileOnView;
};

}  // namespace zpeek
