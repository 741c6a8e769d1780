#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

namespace zpeek {

// The top-left corner for a window whose outer frame measures frame, centred on target and kept
// inside area: never left of or above it, so a window larger than the screen shows its title bar.
QPoint centredIn(QSize frame, QRect target, QRect area);

// The top-left corner that moves a window whose outer frame is frame as little as keeps it inside area,
// its left and top edges first where it is larger.
QPoint keptInside(QRect frame, QRect area);

// Moves window, as little as it takes, so that its outer frame lies inside the available area.
void keepWindowInside(QWidget* window);

// The part of window's screen that windows may use (the screen less panels).
QRect availableArea(const QWidget* window);

// Moves window so that its outer frame (title bar and borders included, where the window manager has
// told them) is centred on target, inside the available area.
void centreWindow(QWidget* window, QRect target);

// Centres window on target() now, and once more when the window manager has put its frame around it
// and told its size, which is only known after the window is shown.
void centreWindowFramed(QWidget* window, std::function<QRect()> target);

}  // namespace zpeek
