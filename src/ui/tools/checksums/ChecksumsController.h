#pragma once

#include <QString>
#include <array>
#include <memory>
#include <optional>

#include "ByteRange.h"
#include "RangeTask.h"
#include "ViewedFile.h"

namespace zpeek {

class ChecksumsPanel;
class RangeChecksums;
struct ToolContext;

// Wires Edit > Checksums to its panel: works out the sums the user chose (kept in the settings; SHA-256
// alone at first) of the selected range, or of the whole file with none, as a task that Esc stops, and
// shows them when they are done. A sum chosen later is worked out alone, beside those already shown.
class ChecksumsController {
public:
    static constexpr unsigned kDefaultSums = 8;  // SHA-256

    explicit ChecksumsController(const ToolContext& tools);
    ~ChecksumsController();

    // Shows the panel and works out the chosen sums not yet shown for the selection as it is now;
    // nothing without a file.
    void compute();
    // A page was shown: a result of another file than now (another file, F5, a new length) goes, and a
    // task still working one out stops.
    void pageShown(const ViewedFile& now);
    ChecksumsPanel* panel() const { return m_panel; }
    RangeTask& task() { return m_task; }

private:
    // The sums worked out so far for one range of one file (none after a failure or a stop: the panel
    // then says so, of that file).
    struct Shown {
        ViewedFile file;
        RangeSpan span;
        QString heading;
        std::array<QString, 5> values;
        unsigned sums = 0;
    };
    void chosen();
    void show();

    const ToolContext& m_tools;
    ChecksumsPanel* m_panel;
    RangeTask m_task;
    std::unique_ptr<RangeChecksums> m_sums;
    std::optional<Shown> m_shown;
};

}  // namespace zpeek
