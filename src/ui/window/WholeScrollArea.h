#pragma once

#include <QScrollArea>

namespace zpeek {

// A scroll area that asks for room for the whole of its fixed-size widget, and scrolls it only where it
// is given less (a plain scroll area asks for no more than a few hundred pixels, whatever it holds). It
// can be made as small as least.
class WholeScrollArea : public QScrollArea {
public:
    WholeScrollArea(QWidget* content, QSize least, QWidget* parent = nullptr)
        : QScrollArea(parent), m_least(least) {
        setFrameShape(QFrame::NoFrame);
        setWidget(content);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    QSize sizeHint() const override {
        return widget()->sizeHint().isValid() ? widget()->sizeHint() : widget()->size();
    }
    QSize minimumSizeHint() const override { return m_least; }
    // The least it may be made, least of all where the widget does not fit.
    void setLeast(QSize least) {
        m_least = least;
        updateGeometry();
    }

private:
    QSize m_least;
};

}  // namespace zpeek
