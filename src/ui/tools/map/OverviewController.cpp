#include "OverviewController.h"

#include <QAction>
#include <QTimer>

#include "OverviewPanel.h"
#include "Services.h"
#include "SettingsStore.h"
#include "StatusLine.h"
#include "StatusText.h"
#include "ToolContext.h"
#include "ToolTarget.h"
#include "ViewerState.h"
#include "frmEditor.h"
#include "zPeek.h"

namespace zpeek {

OverviewController::OverviewController(const ToolContext& tools)
    : m_tools(tools), m_panel(new OverviewPanel(&tools.window)) {
    frmEditor& window = tools.window;
    // The map is a strip of its own on the other side of the rows.
    window.addPanel(m_panel, Qt::LeftDockWidgetArea);
    QAction* item = window.action("mnuOverview");
    connect(item, &QAction::toggled, this, [this](bool on) { showPanel(on); });
    m_panel->onClosed = [item] { item->setChecked(false); };
    m_panel->strip()->onGoTo = [this](std::int64_t offset) {
        // The page that holds offset, its first byte a whole page before where it would run past the end.
        if (const auto start = m_tools.viewer.offsetOf(0)) m_tools.viewer.moveBy(offset - *start);
    };
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
}

OverviewController::~OverviewController() {
    m_map.reset();
}

void OverviewController::load() {
    if (m_tools.store.read("ZPEEK", "View", "Overview") == "1")
        m_tools.window.action("mnuOverview")->setChecked(true);
}

void OverviewController::showPanel(bool shown) {
    m_panel->setVisible(shown);
    m_tools.store.exclusive("ZPEEK",
                            [&] { m_tools.store.write("ZPEEK", "View", "Overview", shown ? "1" : "0"); });
    if (!shown) {
        m_map.reset();  // nothing is worked out for a map no one sees
        m_timer.stop();
        m_for.reset();
    }
    pageShown(viewedFile(m_tools.viewer));
}

void OverviewController::pageShown(const ViewedFile& now) {
    if (!m_panel->isVisible()) return;
    if (m_for != now) restart();
    markRange();
}

void OverviewController::markDifferences(
    const std::vector<std::pair<std::int64_t, std::int64_t>>& stretches) {
    m_panel->strip()->setDifferences(stretches);
}

void OverviewController::markRange() {
    if (!m_panel->isVisible()) return;
    const auto page = m_tools.viewer.offsetOf(0);
    const auto range = m_tools.range();
    m_panel->strip()->setMarks(page.value_or(0), page ? kPageSize : 0, range ? range->start : 0,
                               range ? range->length : 0);
}

void OverviewController::restart() {
    m_map.reset();
    m_timer.stop();
    m_for = viewedFile(m_tools.viewer);
    if (!m_panel->isVisible()) return;
    m_panel->strip()->setSlices({}, 0);
    if (m_for->length < 0) return;
    if (!openOwn(m_own, m_tools.files, m_tools.viewer)) return;
    // A slice a pixel row of the strip as it is now.
    m_map = std::make_unique<OverviewMap>(m_own, 1, m_for->length, std::max(100, m_panel->strip()->height()));
    poll();
    m_timer.start();
}

void OverviewController::poll() {
    if (!m_map) return;
    // Asked first, so that the last picture drawn holds every slice.
    const bool finished = m_map->finished();
    m_panel->strip()->setSlices(m_map->slices(), m_map->length());
    if (!finished) return;
    m_timer.stop();
    if (const std::exception_ptr error = m_map->error()) failed(error);
}

void OverviewController::failed(const std::exception_ptr& error) {
    // The slices past the read that failed stay unworked; the status line says where it failed.
    std::string why;
    std::optional<std::int64_t> at;
    try {
        std::rethrow_exception(error);
    } catch (const ReadError& e) {
        why = e.what();
        at = e.offset();
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (at)
        m_tools.status.say(QString::fromStdString(
            "Overview map: " + endStatus(SearchObserver::End::ReadError, *at, m_tools.separator())));
    m_tools.messages.show("The overview map could not be worked out: " + why, MessageIcon::Exclamation,
                          "Overview Map");
}

}  // namespace zpeek
