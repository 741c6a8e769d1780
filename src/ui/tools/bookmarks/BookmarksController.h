#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BookmarkStore.h"
#include "ByteRange.h"
#include "PosixSaveTarget.h"
#include "SaveFolder.h"

namespace zpeek {

class BookmarksPanel;
struct ToolContext;

// Wires the bookmarks: Ctrl+B marks the selection (with a name, if the user gives one), F2 and Shift+F2
// go to the next and previous mark, the panel lists them and goes to one on a click, removes one and
// exports them all. Each file's marks are kept in the settings; those a shorter file no longer holds go,
// with a notice.
class BookmarksController : public QObject {
public:
    explicit BookmarksController(const ToolContext& tools);

    // A page was shown of a file of length bytes (nothing: no file): another file brings its own marks,
    // and a shorter one loses those it no longer holds.
    void pageShown(std::optional<std::int64_t> length);
    // Marks every span at once (a Find all list), as far as the bound allows; says how many.
    void markAll(const std::vector<RangeSpan>& spans, const std::string& name);
    const Bookmarks& marks() const { return m_marks; }
    BookmarksPanel* panel() const { return m_panel; }

    // Asks for a mark's name; nothing when the user cancels. Tests replace it.
    std::function<std::optional<std::string>()> askName;
    // Asks where to export to; nothing when the user cancels. Tests replace it.
    std::function<std::optional<std::string>()> askExportPath;
    // Where the export dialog starts.
    SaveFolder& folder() { return m_folder; }
    // Goes to the bytes [offset, offset + length): shows them and selects them.
    std::function<void(std::int64_t offset, std::int64_t length)> onGoTo;

private:
    void mark();
    void go(bool forward);
    void show();
    // Makes one change to the file's marks as the settings hold them now; false when the settings could not
    // be had (the status line says so) or there is no file.
    bool change(const std::function<void(Bookmarks&)>& edit);
    void exportCsv();
    std::string key() const;

    const ToolContext& m_tools;
    BookmarksPanel* m_panel;
    BookmarkStore m_store;
    PosixSaveTarget m_target;  // where Export writes
    SaveFolder m_folder;
    Bookmarks m_marks;
    std::uint64_t m_open = 0;    // the open of the file the marks are of
    std::int64_t m_length = -1;  // and its length when they were last fitted to it
};

}  // namespace zpeek
