#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zpeek {

class SettingsStore;
class ValuesPanel;
class frmEditor;
class zPeek;

// Wires the values panel: shown and hidden from its Settings menu item, its byte order kept in the
// settings, and showing the byte the host names whenever it is in view.
class ValuesController {
public:
    // shownByte names the 0-based offset to show, or none.
    ValuesController(zPeek& viewer, frmEditor& window, SettingsStore& store,
                     std::function<std::optional<std::int64_t>()> shownByte,
                     std::function<std::string()> separator);

    // Shows the panel and the byte order as the user last left them.
    void load();
    // Shows the named byte afresh, when the panel is in view.
    void refresh();

private:
    void showPanel(bool shown);

    zPeek& m_viewer;
    frmEditor& m_window;
    ValuesPanel* m_panel;
    SettingsStore& m_store;
    std::function<std::optional<std::int64_t>()> m_shownByte;
    std::function<std::string()> m_separator;
};

}  // namespace zpeek
