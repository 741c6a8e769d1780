#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "PosixSaveTarget.h"
#include "RangeTask.h"
#include "SaveFolder.h"

namespace zpeek {

class RangeSave;
struct ToolContext;

// File > Save Selection As: asks where, then writes the selected bytes to a new file as a task that Esc
// stops. The file appears under its name only once it is whole; a refusal or a failure says why.
class SaveSelectionController {
public:
    explicit SaveSelectionController(const ToolContext& tools);
    ~SaveSelectionController();

    // Asks for the path and starts the save; nothing without a selection or when the user cancels.
    void saveSelection();
    RangeTask& task() { return m_task; }
    // Asks for the path to save to; nothing when the user cancels. Tests replace it.
    std::function<std::optional<std::string>()> askPath;
    // Where the dialog starts.
    SaveFolder& folder() { return m_folder; }

private:
    void failed(const QString& why);

    const ToolContext& m_tools;
    RangeTask m_task;
    PosixSaveTarget m_target;
    std::unique_ptr<RangeSave> m_save;
    SaveFolder m_folder;
};

}  // namespace zpeek
