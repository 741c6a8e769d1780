// The tools' panels around the rows, and the window's size for them.
#include <QDockWidget>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "WindowPlacement.h"
#include "frmEditor.h"

namespace zpeek {
namespace {

// The narrowest and the lowest a tab is of use.
constexpr int kLeastTab = 240;
constexpr int kLeastTabHeight = 48;

}  // namespace

void frmEditor::addPanel(QDockWidget* panel, Qt::DockWidgetArea area) {
    addDockWidget(area, panel);
    panel->hide();
    if (area == Qt::RightDockWidgetArea) {
        // A tab may be narrower than its lines like: they are cut, and its lists scroll.
        if (panel->widget()) panel->widget()->setMinimumSize(kLeastTab, kLeastTabHeight);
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
        addDockWidget(area, p);
        if (p != m_tabs.front()) tabifyDockWidget(m_tabs.front(), p);
        p->setVisible(shown);
    }
    if (front) front->raise();
}

void frmEditor::limitTabs(int height) {
    for (QDockWidget* p : m_tabs) p->setMaximumHeight(height);
}

void frmEditor::growBelow(int roomHeight) {
    // A panel of its own below the rows (not one of the tabs) is as high as it likes, as the screen allows.
    for (QDockWidget* p : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!p->isVisible() || dockWidgetArea(p) != Qt::BottomDockWidgetArea ||
            std::find(m_tabs.begin(), m_tabs.end(), p) != m_tabs.end())
            continue;
        const int grow = std::min(p->sizeHint().height() - p->height(), roomHeight - height());
        if (grow <= 0) continue;
        const int want = p->height() + grow;
        resize(width(), height() + grow);
        resizeDocks({p}, {want}, Qt::Vertical);
    }
}

void frmEditor::fitPanels() {
    if (!isVisible() || isMaximized() || isFullScreen() || m_fitting) return;
    m_fitting = true;
    const QRect room = screenRoom ? screenRoom() : availableArea(this);
    QSize frame = frameGeometry().size() - geometry().size();
    // Before the window manager has framed the window its frame is unknown: a title bar is reckoned with.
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
    // below them where it does not, as high as the screen leaves.
    limitTabs(QWIDGETSIZE_MAX);
    adjustSize();
    const int others = width() - (m_below || shown.empty() ? 0 : shown.front()->width());
    const bool below = !shown.empty() && others + kLeastTab > roomWidth;
    placeTabs(below ? Qt::BottomDockWidgetArea : Qt::RightDockWidgetArea);
    adjustSize();
    if (!shown.empty() && !below) {
        const int tabs = std::min(want, roomWidth - others);
        resizeDocks({shown.front()}, {tabs}, Qt::Horizontal);
        resize(others + tabs, height());
    } else if (below) {
        // The panels on the left keep their own width rather than share the bottom tabs' width.
        for (QDockWidget* p : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (p->isVisible() && dockWidgetArea(p) == Qt::LeftDockWidgetArea)
                resizeDocks({p}, {p->sizeHint().width()}, Qt::Horizontal);
        adjustSize();
        if (height() > roomHeight)
            limitTabs(std::max(kLeastTabHeight, shown.front()->height() - (height() - roomHeight)));
        adjustSize();
    }
    growBelow(roomHeight);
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
