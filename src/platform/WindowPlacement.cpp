/*
 * Works out window positions in screen coordinates and applies them. The two corner calculations
 * handle each axis separately and touch no widget; the functions taking a widget feed them its
 * frame geometry and its screen's available area, then move it. Centring with a frame acts at once
 * and leaves an event filter on the window to repeat it.
 */
#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zpeek {

QPoint centredIn(QSize frame, QRect target, QRect area) {
    auto place = [](int size, int targetStart, int targetSize, int areaStart, int areaSize) {
        const int centred = targetStart + (targetSize - size) / 2;
        // The upper limit applies first and the area's start last, so the start wins when both
        // cannot hold. With size 200 and area 0 to 1000, a centred start of 1000 becomes 800; size
        // 1200 gives -200, then 0.
        return std::max(areaStart, std::min(centred, areaStart + areaSize - size));
    };
    return {place(frame.width(), target.x(), target.width(), area.x(), area.width()),
            place(frame.height(), target.y(), target.height(), area.y(), area.height())};
}

QPoint keptInside(QRect frame, QRect area) {
    auto place = [](int start, int size, int areaStart, int areaSize) {
        return std::max(areaStart, std::min(start, areaStart + areaSize - size));
    };
    return {place(frame.x(), frame.width(), area.x(), area.width()),
            place(frame.y(), frame.height(), area.y(), area.height())};
}

void keepWindowInside(QWidget* window) {
    const QPoint at = keptInside(window->frameGeometry(), availableArea(window));
    if (at != window->frameGeometry().topLeft()) window->move(at);
}

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void centreWindow(QWidget* window, QRect target) {
    // A window's position is that of its frame; before the window manager has framed it, the two agree.
    window->move(centredIn(window->frameGeometry().size(), target, availableArea(window)));
}

namespace {

// Waits on a window for the first move or resize that comes with a frame, centres it once more and goes.
class FramedCentring : public QObject {
public:
    FramedCentring(QWidget* window, std::function<QRect()> target)
        : QObject(window), m_window(window), m_target(std::move(target)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool placed = e->type() == QEvent::Move || e->type() == QEvent::Resize;
        // Until a frame is known both sizes agree, so earlier moves and resizes pass without
        // ending the wait.
        if (watched == m_window && placed && m_window->frameGeometry().size() != m_window->size()) {
            centreWindow(m_window, m_target());
            deleteLater();
            m_window->removeEventFilter(this);
        }
        // The event is only watched; the window must still handle it.
        return false;
    }

private:
    QWidget* m_window;
    std::function<QRect()> m_target;
};

}  // namespace

void centreWindowFramed(QWidget* window, std::function<QRect()> target) {
    centreWindow(window, target());
    // The window owns the filter as its child, so it is freed with the window if no frame ever
    // comes.
    new FramedCentring(window, std::move(target));
}

}  // namespace zpeek
