// The tools' panels around the rows, and the window's size for them.
#include <QDockWidget>
#include <QLayout>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "WholeScrollArea.h"
#include "WindowPlacement.h"
#include "frmEditor.h"

namespace zpeek {
namespace {

// The narrowest and the lowest a tab is of use.
constexpr int kLeastTab = 240;
constexpr int kLeastTabHeight = 120;
// The least of the client the window shows on a screen too small for it and the panels shown.
constexpr int kLeastClientWidth = 320, kLeastClientHeight = 240;

}  // namespace

void frmEditor::addPanel(QDockWidget* panel, Qt::DockWidgetArea area) {
    addDockWidget(area, panel);
    panel->hide();
    if (area == Qt::RightDockWidgetArea) {
        // A tab may be narrower than its lines like: they are cut, and its lists scroll. It is as low as
        // its controls and a few rows of its list allow, and no lower than kLeastTabHeight.
        if (QWidget* body = panel->widget())
            body->setMinimumSize(kLeastTab, std::max(kLeastTabHeight, body->minimumSizeHint().height()));
        if (!m_tabs.empty()) tabifyDockWidget(m_tabs.back(), panel);
        m_tabs.push_back(panel);
    }
    connect(panel, &QDockWidget::visibilityChanged, this, [this] {
        if (m_fitting)
            m_refit = true;
        else
            QTimer::singleShot(0, this, [this] { fitPanels(); });
    });
}

void frmEditor::placeTabs(Qt::DockWidgetArea area) {
    if ((area == Qt::BottomDockWidgetArea) == m_below) return;
    m_below = area == Qt::BottomDockWidgetArea;
    // The tab in front stays in front.
    QDockWidget* front = nullptr;
    for (QDockWidget* p : m_tabs)
        if (p->isVisible() && !p->visibleRegion().isEmpty()) front = p;
    for (QDockWidget* p : m_tabs) {
        const bool shown = p->isVisible();
        // Below the rows, under a panel there of its own rather than beside it: each keeps the width.
        addDockWidget(area, p, Qt::Vertical);
        if (p != m_tabs.front()) tabifyDockWidget(m_tabs.front(), p);
        p->setVisible(shown);
    }
    if (front) front->raise();
}

bool frmEditor::isTab(QDockWidget* panel) const {
    return std::find(m_tabs.begin(), m_tabs.end(), panel) != m_tabs.end();
}

std::vector<QDockWidget*> frmEditor::shownIn(Qt::DockWidgetArea area) const {
    std::vector<QDockWidget*> shown;
    for (QDockWidget* p : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (p->isVisible() && dockWidgetArea(p) == area) shown.push_back(p);
    return shown;
}

std::vector<QDockWidget*> frmEditor::shownBelow() const {
    std::vector<QDockWidget*> below;
    bool tabs = false;  // one of the tabs stands for them all
    for (QDockWidget* p : shownIn(Qt::BottomDockWidgetArea)) {
        if (isTab(p) && std::exchange(tabs, true)) continue;
        below.push_back(p);
    }
    return below;
}

void frmEditor::shareRoom(int roomWidth, int roomHeight, int besides) {
    // Each panel below gets the height it needs to be of use (its first lines and buttons), then the
    // client what it likes, then each panel what it likes, the Compare panel before the tabs. Where the
    // client gets less than it likes, it scrolls.
    const QSize whole = m_client->size();
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool across = roomWidth - besides < whole.width();
    int left =
        roomHeight - menuBar()->sizeHint().height() - statusBar()->sizeHint().height() - (across ? bar : 0);
    QList<QDockWidget*> docks;
    QList<int> heights;
    for (QDockWidget* p : shownBelow()) {
        const bool tab = isTab(p);
        docks.insert(tab ? docks.size() : 0, p);
        heights.insert(tab ? heights.size() : 0, p->minimumSizeHint().height());
        left -= p->minimumSizeHint().height() + separator;
    }
    const int clientHeight = std::clamp(left, kLeastClientHeight, whole.height());
    left -= clientHeight;
    for (qsizetype i = 0; i < docks.size(); ++i) {
        const int more = std::clamp(docks[i]->sizeHint().height() - heights[i], 0, std::max(0, left));
        heights[i] += more;
        left -= more;
    }
    const int down = clientHeight < whole.height() ? bar : 0;
    const int clientWidth = std::clamp(roomWidth - besides - down, kLeastClientWidth, whole.width());
    QSize least(clientWidth + down, clientHeight + (clientWidth < whole.width() ? bar : 0));
    m_area->setLeast(least);
    layout()->activate();  // the window's least size follows now, before it is resized below it
    // What the reckoning above leaves out (the tabs' bar) comes off the client too.
    const int over = minimumHeight() - roomHeight;
    if (over > 0) {
        least.setHeight(std::max(kLeastClientHeight, least.height() - over));
        m_area->setLeast(least);
        layout()->activate();
    }
    resize(std::min(roomWidth, besides + least.width()),
           std::max(minimumHeight(), roomHeight - std::max(0, left)));
    if (!docks.empty()) resizeDocks(docks, heights, Qt::Vertical);
}

void frmEditor::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    // The window manager has framed the window since it was fitted with a frame guessed: fit it again
    // with the frame it has.
    if (!m_framed && frameGeometry().size() != size()) {
        m_framed = true;
        QTimer::singleShot(0, this, [this] { fitPanels(); });
    }
}

void frmEditor::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // A window made larger keeps on its screen once the window manager has the new size (the frame
    // known when it was resized may be the old one).
    if (isVisible() && !isMaximized() && !isFullScreen())
        QTimer::singleShot(0, this, [this] { keepWindowInside(this); });
}

void frmEditor::fitPanels() {
    if (!isVisible() || isMaximized() || isFullScreen() || m_fitting) return;
    m_fitting = true;
    const QRect room = screenRoom ? screenRoom() : availableArea(this);
    QSize frame = frameGeometry().size() - geometry().size();
    // Before the window manager has framed the window its frame is unknown: a title bar is reckoned with,
    // and the window is fitted again once it is framed.
    m_framed = !frame.isEmpty();
    if (frame.isEmpty()) frame = {0, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this)};
    const int roomWidth = room.width() - frame.width(), roomHeight = room.height() - frame.height();
    std::vector<QDockWidget*> shown;
    int want = kLeastTab;  // as wide as the widest tab shown likes
    for (QDockWidget* p : m_tabs) {
        if (!p->isVisible()) continue;
        shown.push_back(p);
        want = std::max(want, p->sizeHint().width());
    }
    // Beside the rows where the screen leaves a tab room enough, as wide as it likes or as it leaves;
    // below them where it does not. The panels on the left keep their own width.
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    QList<QDockWidget*> lefts;
    QList<int> leftWidths;
    int others = m_client->width();
    for (QDockWidget* p : shownIn(Qt::LeftDockWidgetArea)) {
        lefts.push_back(p);
        leftWidths.push_back(p->sizeHint().width());
        others += leftWidths.back() + separator;
    }
    const bool below = !shown.empty() && others + separator + kLeastTab > roomWidth;
    placeTabs(below ? Qt::BottomDockWidgetArea : Qt::RightDockWidgetArea);
    m_area->setLeast(m_client->size());
    layout()->activate();
    resize(sizeHint());
    if (!lefts.empty()) resizeDocks(lefts, leftWidths, Qt::Horizontal);
    int besides = others - m_client->width();
    if (!shown.empty() && !below) {
        const int tabs = std::min(want, roomWidth - others - separator);
        resizeDocks({shown.front()}, {tabs}, Qt::Horizontal);
        besides += separator + tabs;
    }
    shareRoom(roomWidth, roomHeight, besides);
    // Moved panels settle in the layout only once the events are handled, and may widen the window
    // again meanwhile: the size is kept within the room then too.
    const auto keep = [this, roomWidth, roomHeight] {
        resize(std::min(width(), roomWidth), std::min(height(), roomHeight));
        keepWindowInside(this);
    };
    keep();
    QTimer::singleShot(0, this, [this, keep] {
        keep();
        m_fitting = false;
        // A panel shown or hidden meanwhile: fit again, now that the moves are over.
        if (std::exchange(m_refit, false)) fitPanels();
    });
}

}  // namespace zpeek
