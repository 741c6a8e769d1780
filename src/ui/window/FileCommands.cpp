#include "FileCommands.h"

#include <algorithm>
#include <exception>

#include "PagePrintout.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

FileCommands::FileCommands(zPeek& viewer, frmEditor& window, CommonDialog& dialog, PrinterFactory printer,
                           std::function<void()> exitNow, std::string startDir)
    : m_viewer(viewer),
      m_window(window),
      m_dialog(dialog),
      m_printer(std::move(printer)),
      m_exitNow(std::move(exitNow)),
      m_startDir(std::move(startDir)) {}

void FileCommands::mnuFileItem(int index) {
    try {
        switch (index) {
            case 0:
                open();
                break;
            case 1:
                print();
                break;
            case 3:
            case 4:
            case 5:
                openPath(m_window.recentCaption(index));
                break;
            case 7:
                m_exitNow();
                break;
            default:
                break;
        }
    } catch (const std::exception&) {
        // The menu's commands end quietly on failure; the program goes on.
    }
}

void FileCommands::openPath(const std::string& path) {
    m_viewer.state().CurrentFile = path;
    if (m_viewer.openAndShow(path)) m_fileOnView = path;
}

void FileCommands::open() {
    if (const auto path = chooseFile()) openPath(*path);
}

std::optional<std::string> FileCommands::chooseFile(const std::string& title) {
    m_dialog.DialogTitle = title;
    m_dialog.Filter = kOpenFilter;
    m_dialog.FilterIndex = 1;
    // The dialog starts beside the file on view, else where the program was started.
    const auto slash = m_fileOnView.rfind('/');
    m_dialog.InitDir =
        slash == std::string::npos ? m_startDir : m_fileOnView.substr(0, std::max<std::size_t>(slash, 1));
    if (!m_dialog.ShowOpen()) return std::nullopt;
    return m_dialog.FileName;
}

void FileCommands::print() {
    // The command ends quietly as the others do, but the status bar says where the page went, or why not.
    try {
        const std::unique_ptr<PagePrinter> printer = m_printer();
        PrintPage(m_window, *printer);
        const QString to = printer->destination();
        m_window.setStatus(to.isEmpty() ? QString("The page was printed") : "The page was printed to " + to);
    } catch (const std::exception& e) {
        m_window.setStatus(QString("The page was not printed: ") + QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace zpeek
