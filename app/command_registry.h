#pragma once

#include <QHash>
#include <QString>
#include <initializer_list>

#include "app/command.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

// The main window's commands, each made from one Command: the action (its key active in the
// whole window), its menu item and, through fillToolBar, its button. One action answers each
// key; menu items only name it.
class CommandRegistry {
public:
    explicit CommandRegistry(QMainWindow* window);

    // Adds a menu to the right of the menu bar's menus.
    QMenu* addMenu(const char* name, const char* caption, const char* hint);

    // Makes the command's action, adds its menu item at the end of its menu and returns the
    // action.
    QAction* add(const Command& command);

    // The action of the command of this name; nullptr when there is none.
    QAction* action(const QString& name) const;

    // A tool bar button, or a gap when command is nullptr.
    struct Button {
        const char* name;
        const char* command;
    };
    void fillToolBar(QToolBar* toolBar, std::initializer_list<Button> buttons) const;

private:
    QMainWindow* window_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QAction*> actions_;
};
