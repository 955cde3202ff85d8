/*
 * Splits "short|long" hints and applies them to an action.
 */
#include "app/hint.h"

#include <QAction>

Hint splitHint(const QString& hint) {
    const qsizetype bar = hint.indexOf(u'|');
    if (bar < 0) {
        return {hint, hint};
    }
    // The split happens at the first bar: "Save|Save current Message" gives "Save" and "Save
    // current Message".
    return {hint.left(bar), hint.mid(bar + 1)};
}

void setHint(QAction* action, const QString& hint) {
    const Hint parts = splitHint(hint);
    action->setToolTip(parts.shortPart);
    action->setStatusTip(parts.longPart);
}
