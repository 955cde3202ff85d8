#pragma once

#include <QRect>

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

// Moves and shrinks a shown top-level window where its present frame does not fit its screen.
void keepOnScreen(QWidget* window);

}  // namespace veltrace
