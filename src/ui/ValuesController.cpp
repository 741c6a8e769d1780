#include "ValuesController.h"

#include <QAction>
#include <QTimer>

#include "ByteValues.h"
#include "Cp437.h"
#include "SettingsStore.h"
#include "StatusText.h"
#include "ValuesPanel.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

ValuesController::ValuesController(zPeek& viewer, frmEditor& window, SettingsStore& store,
                                   std::function<std::optional<std::int64_t>()> shownByte,
                                   std::function<std::string()> separator)
    : m_viewer(viewer),
      m_window(window),
      m_panel(window.inspector()),
      m_store(store),
      m_shownByte(std::move(shownByte)),
      m_separator(std::move(separator)) {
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
        m_store.exclusive("ZPEEK",
                          [&] { m_store.write("ZPEEK", "View", "ByteOrder", big ? "big" : "little"); });
        refresh();
    };
}

void ValuesController::load() {
    if (m_store.read("ZPEEK", "View", "Inspector") == "1") m_window.action("mnuInspector")->setChecked(true);
    m_panel->setBigEndian(m_store.read("ZPEEK", "View", "ByteOrder") == "big");
}

void ValuesController::refresh() {
    if (!m_panel->isVisible()) return;
    const auto offset = m_shownByte();
    const std::vector<std::uint8_t> bytes =
        offset ? m_viewer.bytesAt(*offset, kInspectedBytes) : std::vector<std::uint8_t>{};
    if (bytes.empty()) {
        m_panel->showNothing();
        return;
    }
    const std::string heading = pointerStatus(offset, bytes[0], m_separator());
    m_panel->showValues(cp437ToUnicode(heading.substr(0, heading.find(':'))),
                        inspectBytes(bytes.data(), bytes.size(), m_panel->bigEndian()));
}

void ValuesController::showPanel(bool shown) {
    m_panel->setVisible(shown);
    // In front of the other panels where they share the place, once the layout has them as tabs.
    if (shown) QTimer::singleShot(0, m_panel, [panel = m_panel] { panel->raise(); });
    m_store.exclusive("ZPEEK", [&] { m_store.write("ZPEEK", "View", "Inspector", shown ? "1" : "0"); });
    refresh();
}

}  // namespace zpeek
