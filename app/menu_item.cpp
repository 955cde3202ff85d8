#include "app/menu_item.h"

#include <QAction>
#include <QMenu>

QAction* addMenuItem(QMenu* menu, const char* name, QAction* action, const QString& caption) {
    auto* item = new QAction(caption, menu);
    item->setObjectName(name);
    // The shortcut is shown beside the caption; only the action itself answers to it, so that
    // the window never sees the same shortcut twice.
    item->setShortcutContext(Qt::WidgetShortcut);
    auto mirror = [item, action] {
        item->setIcon(action->icon());
        item->setToolTip(action->toolTip());
        item->setStatusTip(action->statusTip());
        item->setEnabled(action->isEnabled());
        item->setShortcut(action->shortcut());
    };
    mirror();
    QObject::connect(action, &QAction::changed, item, mirror);
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    menu->addAction(item);
    return item;
}
