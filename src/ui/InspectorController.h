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

// Wires the data inspector: shown and hidden from the Settings menu, its byte order kept in the
// settings, and showing the byte the host names whenever it is in view.
class InspectorController {
public:
    // inspected names the 0-based offset to show, or none.
    InspectorController(zPeek& viewer, frmEditor& window, SettingsStore& store,
                        std::function<std::optional<std::int64_t>()> inspected,
                        std::function<std::string()> separator);

    // Shows the panel and the byte order as the user last left them.
    void load();
    // Shows the inspected byte afresh, when the panel is in view.
    void refresh();

private:
    void showPanel(bool shown);

    zPeek& m_viewer;
    frmEditor& m_window;
    ValuesPanel* m_panel;
    SettingsStore& m_store;
    std::function<std::optional<std::int64_t>()> m_inspected;
    std::function<std::string()> m_separator;
};

}  // namespace zpeek
