#pragma once

#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cstdlib>

namespace zpeek {

// A scroll bar that says when it gains or loses the keyboard focus. A click, the wheel or a key gives it
// the focus before its value changes, so the viewer knows the change is the user's.
class ZScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit ZScrollBar(Qt::Orientation o, QWidget* parent = nullptr) : QScrollBar(o, parent) {
        setFocusPolicy(Qt::WheelFocus);
        // While the thumb is dragged only sliderMoved (the bar's Scroll) is raised; the value, and so
        // Change, follows when it is released.
        setTracking(false);
    }

    // Moves the bar one step for each notch of a wheel turned by delta (120 a notch), as the user's
    // own move: the bar takes the focus first. A finer wheel's part of a notch still moves one step.
    void wheelSteps(int delta) {
        if (delta == 0) return;
        const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
        setFocus(Qt::MouseFocusReason);
        const auto step = notches > 0 ? SliderSingleStepSub : SliderSingleStepAdd;
        for (int i = 0; i < std::abs(notches); ++i) triggerAction(step);
    }

signals:
    void gotFocus();
    void lostFocus();

protected:
    // The arrow keys along the bar step it by one, whatever the style makes of them.
    void keyPressEvent(QKeyEvent* e) override {
        const bool horizontal = orientation() == Qt::Horizontal;
        if (horizontal && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
            triggerAction(e->key() == Qt::Key_Right ? SliderSingleStepAdd : SliderSingleStepSub);
            e->accept();
            return;
        }
        QScrollBar::keyPressEvent(e);
    }
    // One step a notch, as over the rows, where Qt would move several.
    void wheelEvent(QWheelEvent* e) override {
        const QPoint delta = e->angleDelta();
        wheelSteps(delta.y() != 0 ? delta.y() : delta.x());
        e->accept();
    }
    void focusInEvent(QFocusEvent* e) override {
        QScrollBar::focusInEvent(e);
        emit gotFocus();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QScrollBar::focusOutEvent(e);
        emit lostFocus();
    }
};

}  // namespace zpeek
