#pragma once

class QAction;
class QMenu;
class QString;

// Adds to menu an item that stands for action under a caption of its own: it shows the action's
// picture, hint, enabled state and shortcut, and choosing it runs the action.
QAction* addMenuItem(QMenu* menu, const char* name, QAction* action, const QString& caption);
