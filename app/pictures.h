#pragma once

#include <QIcon>

// The pictures of the tool bar, the menu and the window, drawn for this program.
QIcon picture(const char* name);
