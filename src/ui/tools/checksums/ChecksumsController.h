#pragma once

#include <memory>

#include "RangeTask.h"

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
    ChecksumsPanel* panel() const { return m_panel; }
    RangeTask& task() { return m_task; }

private:
    const ToolContext& m_tools;
    ChecksumsPanel* m_panel;
    RangeTask m_task;
    std::unique_ptr<RangeChecksums> m_sums;
};

}  // namespace zpeek
