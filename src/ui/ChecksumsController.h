#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ByteRange.h"
#include "RangeTask.h"

namespace zpeek {

class ChecksumsPanel;
class FileHandles;
class MessageBox;
class RangeChecksums;
class StatusLine;
class frmEditor;
class zPeek;

// Wires Edit > Checksums to its panel: works out the five sums of the selected range, or of the whole
// file with none, as a task that Esc stops, and shows them when they are done.
class ChecksumsController {
public:
    // range names the selected range, or none.
    ChecksumsController(zPeek& viewer, frmEditor& window, FileHandles& files, StatusLine& status,
                        MessageBox& messages, std::function<std::optional<RangeSpan>()> range,
                        std::function<std::string()> separator);
    ~ChecksumsController();

    // Shows the panel and works the sums out afresh; nothing without a file.
    void compute();
    RangeTask& task() { return m_task; }

private:
    zPeek& m_viewer;
    ChecksumsPanel* m_panel;
    FileHandles& m_files;
    StatusLine& m_status;
    MessageBox& m_messages;
    std::function<std::optional<RangeSpan>()> m_range;
    std::function<std::string()> m_separator;
    RangeTask m_task;
    std::unique_ptr<RangeChecksums> m_sums;
};

}  // namespace zpeek
