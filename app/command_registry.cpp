/*
 * Builds each QAction from a Command and registers it on the main window and, by name, in menus_
 * and actions_, which later calls use for lookups. A menu must be made by addMenu before a command
 * that names it is added, and fillToolBar only finds commands already added.
 */
#include "app/command_registry.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "app/hint.h"
#include "app/menu_item.h"
#include "app/pictures.h"
#include "gui/error_report.h"

CommandRegistry::CommandRegistry(QMainWindow* window) : window_(window) {}

QMenu* CommandRegistry::addMenu(const char* name, const char* caption, const char* hint) {
    QMenu* menu = window_->menuBar()->addMenu(caption);
    menu->setObjectName(name);
    // The menu's own action gets the same name and the hint as status tip, so the menu title can
    // be found and described too.
    menu->menuAction()->setObjectName(name);
    menu->menuAction()->setStatusTip(QString::fromUtf8(hint));
    menus_.insert(name, menu);
    return menu;
}

QAction* CommandRegistry::add(const Command& command) {
    auto* action = new QAction(QString::fromUtf8(command.caption), window_);
    action->setObjectName(command.name);
    action->setProperty("category", QString::fromUtf8(command.category));
    setHint(action, QString::fromUtf8(command.hint));
    action->setEnabled(command.enabled);
    if (command.picture != nullptr) {
        action->setIcon(picture(command.picture));
    }
    action->setShortcut(command.shortcut);
    if (command.checked) {
        action->setCheckable(true);
        action->setChecked(*command.checked);
    }
    // The slots capture the window pointer rather than the registry, and the window is their
    // connection context, so they are disconnected when the window is destroyed.
    QWidget* window = window_;
    if (command.handler) {
        QObject::connect(action, &QAction::triggered, window,
                         [window, run = command.handler] { veltrace::runGuarded(window, run); });
    }
    if (command.toggled) {
        QObject::connect(action, &QAction::toggled, window,
                         [window, run = command.toggled](bool on) {
                             veltrace::runGuarded(window, [&] { run(on); });
                         });
    }
    // Added to the window, the action's shortcut works anywhere in it, also for commands that
    // stand in no menu.
    window_->addAction(action);
    actions_.insert(command.name, action);

    if (command.menu.menu != nullptr) {
        // A menu name that addMenu never registered gives nullptr here.
        QMenu* menu = menus_.value(command.menu.menu);
        Q_ASSERT(menu != nullptr);
        if (command.menu.separatorBefore != nullptr) {
            menu->addSeparator()->setObjectName(command.menu.separatorBefore);
        }
        if (command.menu.item == nullptr) {
            menu->addAction(action);
        } else {
            addMenuItem(menu, command.menu.item, action, QString::fromUtf8(command.menu.caption));
        }
    }
    return action;
}

QAction* CommandRegistry::action(const QString& name) const {
    return actions_.value(name);
}

void CommandRegistry::fillToolBar(QToolBar* toolBar, std::initializer_list<Button> buttons) const {
    for (const Button& entry : buttons) {
        if (entry.command == nullptr) {
            QAction* separator = toolBar->addSeparator();
            separator->setObjectName(entry.name);
            // A gap is the separator's widget narrowed to 8 pixels; action and widget both carry
            // the entry's name so either can be found.
            QWidget* gap = toolBar->widgetForAction(separator);
            gap->setObjectName(entry.name);
            gap->setFixedWidth(8);
            continue;
        }
        QAction* command = action(entry.command);
        Q_ASSERT(command != nullptr);
        toolBar->addAction(command);
        QWidget* button = toolBar->widgetForAction(command);
        button->setObjectName(entry.name);
        button->setFixedSize(23, 22);
        button->setFocusPolicy(Qt::NoFocus);
    }
}
