/*
 * Asks libmagic what bytes are and puts the answer in the window: for the start of the file when a
 * page of a newly opened or reloaded file is shown, and for the selection on command. Both paths
 * read through the program's file table under the viewer's current file number, and both catch a
 * failed read here.
 */
#include "FileTypeController.h"

#include <QAction>
#include <algorithm>

#include "PosixFileTable.h"
#include "StatusLine.h"
#include "ToolContext.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

FileTypeController::FileTypeController(const ToolContext& tools) : m_tools(tools) {
    connect(tools.window.action("mnuIdentify"), &QAction::triggered, this, [this] { identifySelection(); });
}

void FileTypeController::pageShown(const ViewedFile& now) {
    // Turning pages changes neither number, so the file's start is not read again for each page.
    if (m_for && m_for->opens == now.opens && m_for->reloads == now.reloads) return;
    // Kept before the read, so a file that fails is not tried again until it is reopened or
    // reloaded.
    m_for = now;
    std::string words;
    if (now.length >= 0) {
        try {
            words = FileTypeWords::describe(m_tools.files, m_tools.viewer.state().FileNo, 0);
        } catch (const FileError&) {
            words.clear();  // a file that cannot be read says so where it is read
        }
    }
    m_tools.window.setTypeStatus(QString::fromStdString(words));
}

void FileTypeController::identifySelection() {
    const auto selected = m_tools.selection();
    if (!selected) {
        m_tools.status.say("Select a byte or a range to identify the bytes from there");
        return;
    }
    const auto range = m_tools.range();
    // The smaller value is taken in 64 bits before the cast. A range of 10 bytes gives 10, while a
    // longer one, or none, gives at most kBytes.
    const std::size_t most =
        range ? static_cast<std::size_t>(std::min<std::int64_t>(range->length, FileTypeWords::kBytes))
              : FileTypeWords::kBytes;
    std::string words;
    try {
        words = FileTypeWords::describe(m_tools.files, m_tools.viewer.state().FileNo, selected->start, most);
    } catch (const FileError&) {
        m_tools.status.say("The bytes there could not be read");
        return;
    }
    m_tools.status.say(
        QString("From 0x%1: %2")
            .arg(QString::number(selected->start, 16).toUpper())
            .arg(words.empty() ? QString("libmagic cannot say") : QString::fromStdString(words)));
}

}  // namespace zpeek
