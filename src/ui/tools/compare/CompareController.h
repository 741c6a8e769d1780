#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CompareCount.h"
#include "FileCompare.h"
#include "FileStamp.h"
#include "PosixFileTable.h"
#include "RangeTask.h"
#include "SaveFolder.h"
#include "ViewedFile.h"

namespace zpeek {

class ComparePanel;
class DifferencesPanel;
struct ToolContext;

// Wires the comparison of the file on view with another: File > Compare With... and the command line
// start it; the Compare panel shows the other file's bytes beside each page, the differing bytes are
// tinted in both, Locate's commands go from difference to difference, set the offset between the files,
// shift it and realign them; every difference is counted for the Differences list and the map; the other
// file's changes are told. Closing the panel ends it.
class CompareController : public QObject {
public:
    explicit CompareController(const ToolContext& tools);
    ~CompareController() override;

    // Compares the file on view with the file at path (the offset 0); false, with a message, when it
    // cannot be opened, or when no file is on view.
    bool compareWith(const std::string& path);
    // Ends the comparison: the marks, the panel and the list go.
    void end();
    bool comparing() const { return m_compare != nullptr; }
    // The identity of the file compared with, while one is: the program writes nothing over it.
    std::vector<FileId> filesRead();
    std::int64_t delta() const { return m_delta; }
    // Compares this file's byte x with the other's x + delta from now on; an offset larger than both files
    // is refused (nothing changes).
    void setDelta(std::int64_t delta);
    // A page was shown: the panel and the marks follow it; another file on view, or F5, compares anew.
    void pageShown(const ViewedFile& now);
    // Whether a count or a step runs.
    bool running() const { return m_count.running() || m_step.running(); }
    // What the last complete count found; nothing while it runs or when it was stopped.
    std::optional<FileCompare::Differences> counted() const;
    ComparePanel* panel() const { return m_panel; }
    DifferencesPanel* list() const { return m_list; }

    // Asks for the file to compare with (the program gives the open dialog), the offset, and where to
    // export the list; nothing when the user cancels. Tests replace them.
    std::function<std::optional<std::string>()> askPath;
    std::function<std::optional<std::string>()> askDelta;
    std::function<std::optional<std::string>()> askExportPath;
    // Shows the bytes [offset, offset + length) and selects them as the range.
    std::function<void(std::int64_t offset, std::int64_t length)> onGoTo;
    // The field of the structure shown whose bytes hold offset (a dotted path), named beside a run.
    std::function<std::optional<std::string>(std::int64_t offset)> fieldAt;
    // The slices of the file on view that hold a difference changed ({offset, length} each; none: no marks).
    std::function<void(const std::vector<std::pair<std::int64_t, std::int64_t>>& slices)> onSlices;

private:
    // " in FIELD" for the structure's field at offset, or nothing.
    std::string fieldText(std::int64_t offset) const;
    bool open(const std::string& path);
    void restart();
    void showPage();
    void showHeading();
    void recount();
    // A count is done: the panels, the status line and the map show it.
    void showCounts(std::int64_t length);
    // Both files' stamps now (a file that cannot be asked: length -1).
    std::array<FileStamp, 2> stamps();
    // Whether either file changed since its count began.
    bool changedWhileCounted();
    std::vector<std::pair<std::int64_t, std::int64_t>> markedSlices(std::int64_t length) const;
    void step(bool forward);
    // Where Next or Previous Difference has got to, and the run found: [found, edge) going on, (edge,
    // found] going back.
    struct Walk {
        std::int64_t at = 0;
        std::optional<std::int64_t> found;
        std::int64_t edge = 0;
    };
    // A slice of the walk, until the deadline; true once the run is found whole or none is left.
    bool walkOn(Walk& walk, bool forward, RangeTask::Clock::time_point deadline);
    void land(std::int64_t start, std::int64_t end);
    void realign();
    // Whether an offset leaves something to compare.
    bool allows(std::int64_t delta);
    // Alt+Left, Alt+Right: the offset by a byte either way, stopping where allows does.
    void shift(std::int64_t by);
    void askForDelta();
    void exportCsv();
    void watch();
    void failed(const QString& what, std::int64_t offset, const QString& why);
    std::optional<std::int64_t> pageStart() const;

    const ToolContext& m_tools;
    ComparePanel* m_panel;
    DifferencesPanel* m_list;
    PosixFileTable m_own;  // 1: the file on view (a descriptor of its own), 2: the other file
    std::string m_path;    // the other file's path
    FileStamp m_stamp;     // the other file as it was read
    std::array<FileStamp, 2> m_countStamps{};  // both files as the count began
    bool m_noticed = false;
    std::int64_t m_delta = 0;
    std::unique_ptr<FileCompare> m_compare;
    std::optional<ViewedFile> m_for;  // the file on view the comparison is of
    PosixFileTable m_countFiles;      // the same two files, for the count alone
    std::unique_ptr<CompareCount> m_counter;
    RangeTask m_count, m_step;
    FileCompare::Differences m_all;
    bool m_counted = false;
    std::int64_t m_readErrorAt = -1;  // where the last read failed
    QTimer m_watch;
    SaveFolder m_folder;
};

}  // namespace zpeek
