#include "gui/caption_room.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace veltrace {

namespace {

// The window icon and the buttons for minimising, maximising and closing, with the title bar's
// margins; window managers' themes take from about 80 to 130 pixels for them.
constexpr int kTitleBarButtons = 140;

}  // namespace

void makeRoomForCaption(QWidget* window) {
    // Title bars mostly set the caption in a bold face of about the window's text size.
    QFont font = window->font();
    font.setBold(true);
    const int needed =
        QFontMetrics(font).horizontalAdvance(window->windowTitle()) + kTitleBarButtons;
    window->setMinimumWidth(std::max(window->minimumWidth(), needed));
}

}  // namespace veltrace
