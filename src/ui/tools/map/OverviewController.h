#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "OverviewMap.h"
#include "PosixFileTable.h"
#include "ViewedFile.h"

namespace zpeek {

class OverviewPanel;
struct ToolContext;

// Wires the overview map: shown and hidden from the Settings menu (the choice kept), worked out in the
// background for the file on view whenever the panel shows and the file is another or has changed, drawn
// as it grows, with the page on view and the range marked; a click on it goes there.
class OverviewController : public QObject {
public:
    explicit OverviewController(const ToolContext& tools);
    ~OverviewController() override;

    // Shows the panel as the user last left it.
    void load();
    // A page was shown: the marks follow, and a map of another file than now (another file, F5, a new
    // length) is redone.
    void pageShown(const ViewedFile& now);
    // The range changed: its mark follows.
    void markRange();
    // Marks the stretches of the file on view that differ from a compared file (none: no marks).
    void markDifferences(const std::vector<std::pair<std::int64_t, std::int64_t>>& stretches);
    // Whether the map is being worked out, or not yet drawn whole.
    bool running() const { return m_timer.isActive(); }
    OverviewPanel* panel() const { return m_panel; }

private:
    void restart();
    void showPanel(bool shown);
    void poll();
    // The map's work met an error: a message says why, and the status line where.
    void failed(const std::exception_ptr& error);

    const ToolContext& m_tools;
    OverviewPanel* m_panel;
    PosixFileTable m_own;  // the map's own descriptor of the file on view
    std::unique_ptr<OverviewMap> m_map;
    QTimer m_timer;
    std::optional<ViewedFile> m_for;  // the file the map is of
};

}  // namespace zpeek
