#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

class QWidget;

namespace veltrace {

// Where a window whose frame was designed at designedFrame goes on a screen whose free area is
// available: the designed place and size where they fit; otherwise shrunk to the free area and
// moved into it, so that no edge, close box or status bar ends up off the screen.
QRect fittedFrame(const QRect& designedFrame, const QRect& available);

// Gives a shown top-level window of ours the frame designedFrame (outer place and size, the
// window's frame included), fitted into the free area of its screen. A window that cannot
// shrink keeps its size and is only moved.
void placeWindow(QWidget* window, const QRect& designedFrame);

// Gives window the place, size and state that QWidget::saveGeometry wrote into geometry, when
// they make a usable window: at least least large. A damaged or hand-edited geometry (cut
// short, a negative or tiny size) leaves the window as it was and gives false.
bool restoreUsableGeometry(QWidget* window, const QByteArray& geometry, const QSize& least);

// The least size a remembered window of ours is taken at; anything smaller is a damaged setting.
inline constexpr QSize kLeastRememberedSize(320, 240);

// Moves and shrinks a shown top-level window where its present frame does not fit its screen.
void keepOnScreen(QWidget* window);

}  // namespace veltrace
