#pragma once

#include <QSize>
#include <algorithm>
#include <utility>

namespace zpeek {

// A view that likes to be a given width but makes do with less: in a narrow tab its lines are cut and it
// scrolls, where a minimum width would push its frame and scroll bar out of the tab.
template <typename View>
class PreferredWidth : public View {
public:
    template <typename... Args>
    explicit PreferredWidth(int width, Args&&... args) : View(std::forward<Args>(args)...), m_width(width) {}

    QSize sizeHint() const override {
        const QSize hint = View::sizeHint();
        return {std::max(m_width, hint.width()), hint.height()};
    }

private:
    int m_width;
};

}  // namespace zpeek
