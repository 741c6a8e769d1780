#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ByteRange.h"
#include "PosixFileTable.h"
#include "RangeTask.h"
#include "StringsPanel.h"

namespace zpeek {

class MessageBox;
class StatusLine;
class StringsFinder;
class frmEditor;
class zPeek;

// Wires Edit > Strings to its panel: the runs of printable characters in the selected range, or in the
// whole file, found as a task that Esc stops; every one counted, the first kListed listed; a pick selects
// the run and shows it.
class StringsController {
public:
    static constexpr std::size_t kListed = 100000;

    StringsController(zPeek& viewer, frmEditor& window, PosixFileTable& files, StatusLine& status,
                      MessageBox& messages, std::function<std::optional<RangeSpan>()> range,
                      std::function<std::string()> separator);
    ~StringsController();

    // Shows the panel and finds the strings afresh; nothing without a file.
    void find();
    RangeTask& task() { return m_task; }
    // The user picked the run at offset covering length bytes.
    std::function<void(std::int64_t offset, std::int64_t length)> onPicked;

private:
    zPeek& m_viewer;
    StringsPanel* m_panel;
    PosixFileTable& m_files;
    PosixFileTable m_own;  // the finder's own descriptor of the file on view, read from its threads
    StatusLine& m_status;
    MessageBox& m_messages;
    std::function<std::optional<RangeSpan>()> m_range;
    std::function<std::string()> m_separator;
    RangeTask m_task;
    std::unique_ptr<StringsFinder> m_finder;
    std::vector<FoundString> m_runs;
    bool m_utf16 = false;
};

}  // namespace zpeek
