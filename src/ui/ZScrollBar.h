#pragma once

#include <QKeyEvent>
#include <QScrollBar>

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
