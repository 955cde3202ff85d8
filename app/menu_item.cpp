#include "app/menu_item.h"

#include <QAction>
#include <QMenu>

QAction* addMenuItem(QMenu* menu, const char* name, QAction* action, const QString& caption) {
    auto* item = new QAction(menu);
    item->setObjectName(name);
    // The item only names the action's shortcut beside its caption (the text after the tab)
    // and holds no shortcut itself: one action answers each key, whatever has the focus, also
    // the menu bar after a menu was closed or Alt was tapped.
    auto mirror = [item, action, caption] {
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        item->setText(keys.isEmpty() ? caption : caption + u'\t' + keys);
        item->setIcon(action->icon());
        item->setToolTip(action->toolTip());
        item->setStatusTip(action->statusTip());
        item->setEnabled(action->isEnabled());
    };
    mirror();
    QObject::connect(action, &QAction::changed, item, mirror);
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    menu->addAction(item);
    return item;
}
