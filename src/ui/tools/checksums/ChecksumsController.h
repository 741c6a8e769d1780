#pragma once

#include <memory>

#include "RangeTask.h"
#include "ViewedFile.h"

namespace zpeek {

class ChecksumsPanel;
class RangeChecksums;
struct ToolContext;

// Wires Edit > Checksums to its panel: works out the five sums of the selected range, or of the whole
// file with none, as a task that Esc stops, and shows them when they are done.
class ChecksumsController {
public:
    explicit ChecksumsController(const ToolContext& tools);
    ~ChecksumsController();

    // Shows the panel and works the sums out afresh; nothing without a file.
    void compute();
    // A page was shown: a result of another file than now (another file, F5, a new length) goes, and a
    // task still working one out stops.
    void pageShown(const ViewedFile& now);
    ChecksumsPanel* panel() const { return m_panel; }
    RangeTask& task() { return m_task; }

private:
    const ToolContext& m_tools;
    ChecksumsPanel* m_panel;
    RangeTask m_task;
    std::unique_ptr<RangeChecksums> m_sums;
    ResultOwner m_result;
};

}  // namespace zpeek
