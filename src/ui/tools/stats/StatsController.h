#pragma once

#include <memory>

#include "PosixFileTable.h"
#include "RangeTask.h"
#include "ViewedFile.h"

namespace zpeek {

class RangeStats;
class StatsPanel;
struct ToolContext;

// Wires Edit > Statistics to its panel: the byte statistics of the selected range, or of the whole file,
// worked out in the background with their progress in the status line; Esc stops them.
class StatsController {
public:
    explicit StatsController(const ToolContext& tools);
    ~StatsController();

    // Shows the panel and works the statistics out afresh; nothing without a file.
    void compute();
    // A page was shown: a result of another file than now (another file, F5, a new length) goes, and a
    // task still working one out stops.
    void pageShown(const ViewedFile& now);
    StatsPanel* panel() const { return m_panel; }
    RangeTask& task() { return m_task; }

private:
    const ToolContext& m_tools;
    StatsPanel* m_panel;
    PosixFileTable m_own;                 // the work's own descriptor of the file on view
    std::unique_ptr<RangeStats> m_stats;  // its threads read through m_own, so it goes first
    RangeTask m_task;
    ResultOwner m_result;
};

}  // namespace zpeek
