#pragma once

#include <cstdint>

namespace zpeek {

class ValuesPanel;
struct ToolContext;

// Wires the values panel: shown and hidden from its Settings menu item, its byte order kept in the
// settings, and showing the selected byte (the range's first) whenever it is in view.
class ValuesController {
public:
    explicit ValuesController(const ToolContext& tools);

    // Shows the panel and the byte order as the user last left them.
    void load();
    // Shows the selected byte afresh, when the panel is in view.
    void refresh();
    ValuesPanel* panel() const { return m_panel; }

private:
    void showPanel(bool shown);

    const ToolContext& m_tools;
    ValuesPanel* m_panel;
};

}  // namespace zpeek
