#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ByteRange.h"
#include "PosixSaveTarget.h"
#include "RangeTask.h"

namespace zpeek {

class FileHandles;
class MessageBox;
class RangeSave;
class StatusLine;
class frmEditor;
class zPeek;

// File > Save Selection As: asks where, then writes the selected bytes to a new file as a task that Esc
// stops. The file appears under its name only once it is whole; a refusal or a failure says why.
class SaveSelectionController {
public:
    SaveSelectionController(zPeek& viewer, frmEditor& window, FileHandles& files, StatusLine& status,
                            MessageBox& messages, std::function<std::optional<RangeSpan>()> selection,
                            std::function<std::string()> separator);
    ~SaveSelectionController();

    // Asks for the path and starts the save; nothing without a selection or when the user cancels.
    void saveSelection();
    RangeTask& task() { return m_task; }
    // Asks for the path to save to; nothing when the user cancels. Tests replace it.
    std::function<std::optional<std::string>()> askPath;

private:
    void failed(const QString& why);

    zPeek& m_viewer;
    FileHandles& m_files;
    StatusLine& m_status;
    MessageBox& m_messages;
    std::function<std::optional<RangeSpan>()> m_selection;
    std::function<std::string()> m_separator;
    RangeTask m_task;
    PosixSaveTarget m_target;
    std::unique_ptr<RangeSave> m_save;
};

}  // namespace zpeek
