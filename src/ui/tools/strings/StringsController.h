#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PosixFileTable.h"
#include "RangeTask.h"
#include "StringsPanel.h"
#include "ViewedFile.h"

namespace zpeek {

class StringsFinder;
struct ToolContext;

// Wires Edit > Strings to its panel: the runs of printable characters in the selected range, or in the
// whole file, found as a task that Esc stops; every one counted, the first kListed listed; a pick selects
// the run and shows it.
class StringsController {
public:
    static constexpr std::size_t kListed = 100000;

    explicit StringsController(const ToolContext& tools);
    ~StringsController();

    // Shows the panel and finds the strings afresh; nothing without a file.
    void find();
    // A page was shown: a result of another file than now (another file, F5, a new length) goes, and a
    // task still working one out stops.
    void pageShown(const ViewedFile& now);
    StringsPanel* panel() const { return m_panel; }
    RangeTask& task() { return m_task; }
    // The user picked the run at offset covering length bytes.
    std::function<void(std::int64_t offset, std::int64_t length)> onPicked;

private:
    const ToolContext& m_tools;
    StringsPanel* m_panel;
    PosixFileTable m_own;  // the finder's own descriptor of the file on view, read from its threads
    RangeTask m_task;
    std::unique_ptr<StringsFinder> m_finder;
    std::vector<FoundString> m_runs;
    bool m_utf16 = false;
    ResultOwner m_result;
};

}  // namespace zpeek
