#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EmbeddedListing.h"
#include "PosixFileTable.h"
#include "PosixSaveTarget.h"
#include "RangeTask.h"
#include "SaveFolder.h"
#include "ViewedFile.h"

namespace zpeek {

class EmbeddedPanel;
struct ToolContext;

// Wires Locate > Scan for Embedded Files to its panel: the whole file on view scanned as a task that Esc
// stops, every find counted and the first kListed listed with libmagic's words; a pick selects the find's
// bytes as the range, and its structure can be applied there; the list exports as CSV.
class EmbeddedController : public QObject {
public:
    static constexpr std::size_t kListed = 100000;

    explicit EmbeddedController(const ToolContext& tools);
    ~EmbeddedController() override;

    // Shows the panel and scans the file on view afresh; nothing without a file.
    void scan();
    // A page was shown: a list of another file than now goes, and a scan still working one out stops.
    void pageShown(const ViewedFile& now);
    void exportCsv(const std::string& path);
    EmbeddedPanel* panel() const { return m_panel; }
    RangeTask& task() { return m_task; }

    // The user picked a find: its offset and the bytes to select.
    std::function<void(std::int64_t offset, std::int64_t length)> onPicked;
    // The user asked for the structure of a find: where it starts and the built-in format that reads it
    // (nullptr: the one its bytes pick).
    std::function<void(std::int64_t offset, const char* format)> onApplyStructure;
    // Asked where to export; nothing when cancelled.
    std::function<std::optional<std::string>()> askExportPath;

private:
    const ToolContext& m_tools;
    EmbeddedPanel* m_panel;
    PosixFileTable m_own;  // the scan's own descriptor of the file on view
    RangeTask m_task;
    std::unique_ptr<EmbeddedScan> m_scan;
    std::vector<EmbeddedFind> m_finds;
    std::int64_t m_found = 0;
    ResultOwner m_result;
    PosixSaveTarget m_target;
    SaveFolder m_folder;
};

}  // namespace zpeek
