#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "FormatLibrary.h"
#include "PosixFileTable.h"
#include "PosixSaveTarget.h"
#include "SaveFolder.h"
#include "StructTree.h"
#include "ViewedFile.h"

namespace zpeek {

class StructurePanel;
struct ToolContext;

// Wires Edit > Structure to its panel: the file on view parsed with the format its bytes name (or the
// one picked, or a .ksy opened), from its start or from an offset; a pick selects the field's bytes. Another
// file, or F5, parses afresh.
class StructureController : public QObject {
public:
    // folders: where formats are looked for, the user's first.
    StructureController(const ToolContext& tools, std::vector<std::string> folders);
    ~StructureController() override;

    // Shows the panel and parses the file on view.
    void show();
    // Parses the file on view from offset at with the format chosen, on a thread of its own; the panel
    // says what came of it once it is done.
    void apply(std::int64_t at = 0);
    // Shows the panel and parses from offset at with the format named (empty: the one its bytes there pick).
    void applyHere(std::int64_t at, const std::string& format);
    // Whether a parse is under way.
    bool parsing() const { return m_parse.valid(); }
    void pageShown(const ViewedFile& now);
    // The dotted path of the innermost field whose bytes hold offset, while the panel shows a structure.
    std::optional<std::string> fieldAt(std::int64_t offset);
    void exportJson(const std::string& path);
    // The selection changed to start at offset (nothing: none): the innermost field there is picked in
    // the tree, its bytes left as the user selected them.
    void selectionChanged(std::optional<std::int64_t> offset);
    StructurePanel* panel() const { return m_panel; }

    // The user picked the field at offset covering length bytes.
    std::function<void(std::int64_t offset, std::int64_t length)> onPicked;
    // Asked for the offset to apply at, a .ksy to open and where to export; nothing when cancelled.
    std::function<std::optional<std::int64_t>()> askOffset;
    std::function<std::optional<std::string>()> askFormatFile, askExportPath;

private:
    void stopParse();
    void parsed();
    // Tints every other field of the page on view in the rows, while the panel shows a structure.
    void markPage();

    const ToolContext& m_tools;
    ks::FormatLibrary m_library;
    StructurePanel* m_panel;
    PosixFileTable m_own;  // the tree reads through its own descriptor as its levels are opened
    PosixSaveTarget m_target;
    SaveFolder m_folder;
    ResultOwner m_result;
    std::int64_t m_at = 0;
    bool m_picking = false;  // the tree's pick follows the rows, not the other way
    // The parse under way: its result, the flag that stops it, and the poll that shows it when done.
    std::future<std::unique_ptr<ks::StructTree>> m_parse;
    std::atomic<bool> m_stop{false};
    QTimer m_poll;
};

}  // namespace zpeek
