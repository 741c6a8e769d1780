#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "ByteRange.h"
#include "OverviewMap.h"
#include "PosixFileTable.h"

namespace zpeek {

class OverviewPanel;
class SettingsStore;
class frmEditor;
class zPeek;

// Wires the overview map: shown and hidden from the Settings menu (the choice kept), worked out in the
// background for the file on view whenever the panel shows and the file is another or has changed, drawn
// as it grows, with the page on view and the range marked; a click on it goes there.
class OverviewController : public QObject {
public:
    OverviewController(zPeek& viewer, frmEditor& window, PosixFileTable& files, SettingsStore& store,
                       std::function<std::optional<RangeSpan>()> range);
    ~OverviewController() override;

    // Shows the panel as the user last left it.
    void load();
    // A page was shown of a file of length bytes (nothing: no file): the marks follow, and a map of
    // another file, or of one whose length changed, is redone.
    void pageShown(std::optional<std::int64_t> length);
    // The range changed: its mark follows.
    void markRange();
    // Works the map out afresh (F5).
    void restart();
    // Whether the map is being worked out, or not yet drawn whole.
    bool running() const { return m_timer.isActive(); }

private:
    void showPanel(bool shown);
    void poll();

    zPeek& m_viewer;
    frmEditor& m_window;
    OverviewPanel* m_panel;
    PosixFileTable& m_files;
    SettingsStore& m_store;
    std::function<std::optional<RangeSpan>()> m_range;
    PosixFileTable m_own;  // the map's own descriptor of the file on view
    std::unique_ptr<OverviewMap> m_map;
    QTimer m_timer;
    std::uint64_t m_open = 0;  // the open of the file the map is of
    std::int64_t m_length = -1;
};

}  // namespace zpeek
