#pragma once

#include <QString>

class QAction;

// A hint is "short|long": the tool tip shows the short part, the status bar the long one. A
// hint without "|" serves as both.
struct Hint {
    QString shortPart;
    QString longPart;
};

Hint splitHint(const QString& hint);
void setHint(QAction* action, const QString& hint);
