#include "ValuesController.h"

#include <QAction>
#include <QTimer>
#include <algorithm>

#include "ByteValues.h"
#include "Cp437.h"
#include "FileTypeWords.h"
#include "SettingsStore.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "ValuesPanel.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

ValuesController::ValuesController(const ToolContext& tools)
    : m_tools(tools), m_panel(new ValuesPanel(&tools.window)) {
    frmEditor& window = tools.window;
    window.addPanel(m_panel);
    QAction* item = window.action("mnuInspector");
    QObject::connect(item, &QAction::toggled, &window, [this](bool on) { showPanel(on); });
    // Closed by its own button: the menu item follows, and the choice is kept.
    m_panel->onClosed = [item] { item->setChecked(false); };
    // Brought to the front of its tab: it shows the byte of now.
    QObject::connect(m_panel, &QDockWidget::visibilityChanged, &window, [this](bool on) {
        if (on) refresh();
    });
    m_panel->onByteOrder = [this] {
        const bool big = m_panel->bigEndian();
        m_tools.store.exclusive(
            "ZPEEK", [&] { m_tools.store.write("ZPEEK", "View", "ByteOrder", big ? "big" : "little"); });
        refresh();
    };
}

void ValuesController::load() {
    if (m_tools.store.read("ZPEEK", "View", "Inspector") == "1")
        m_tools.window.action("mnuInspector")->setChecked(true);
    m_panel->setBigEndian(m_tools.store.read("ZPEEK", "View", "ByteOrder") == "big");
}

namespace {

// The bytes libmagic is given from the inspected byte on: enough for the formats whose magic lies
// further in (tar's at 257, ISO 9660's at 32,769).
constexpr std::size_t kTypedBytes = 64 << 10;

}  // namespace

void ValuesController::refresh() {
    if (!m_panel->isVisible()) return;
    const auto selected = m_tools.selection();
    const auto offset = selected ? std::optional<std::int64_t>(selected->start) : std::nullopt;
    // One read for the values and for what libmagic makes of the bytes from here (a file that starts at
    // this byte, say).
    const std::vector<std::uint8_t> bytes =
        offset ? m_tools.viewer.bytesAt(*offset, kTypedBytes) : std::vector<std::uint8_t>{};
    if (bytes.empty()) {
        m_panel->showNothing();
        return;
    }
    const std::string heading = pointerStatus(offset, bytes[0], m_tools.separator());
    std::vector<ByteValue> values =
        inspectBytes(bytes.data(), std::min(bytes.size(), kInspectedBytes), m_panel->bigEndian());
    values.push_back({"File type", FileTypeWords::describe(bytes.data(), bytes.size())});
    m_panel->showValues(cp437ToUnicode(heading.substr(0, heading.find(':'))), values);
}

void ValuesController::showPanel(bool shown) {
    m_panel->setVisible(shown);
    // In front of the other panels where they share the place, once the layout has them as tabs.
    if (shown) QTimer::singleShot(0, m_panel, [panel = m_panel] { panel->raise(); });
    m_tools.store.exclusive("ZPEEK",
                            [&] { m_tools.store.write("ZPEEK", "View", "Inspector", shown ? "1" : "0"); });
    refresh();
}

}  // namespace zpeek
