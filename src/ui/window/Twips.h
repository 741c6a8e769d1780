#pragma once

#include <QRect>
#include <cmath>

namespace zpeek {

// Layout positions are given in twips: 1440 a inch, 96 logical pixels a inch, so 15 twips a pixel.
constexpr int kTwipsPerPixel = 15;

inline int px(int twips) {
    return static_cast<int>(std::lround(twips / double(kTwipsPerPixel)));
}
inline QRect twipRect(int left, int top, int width, int height) {
    return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace zpeek
