#pragma once

class QWidget;

namespace veltrace {

// A window manager cuts a caption that is wider than what the window's title bar leaves beside
// its buttons ("Veltra... K1205"). Widens a small window, before it is shown, so that its whole
// caption fits.
void makeRoomForCaption(QWidget* window);

}  // namespace veltrace
