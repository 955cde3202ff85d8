#pragma once

#include <QString>
#include <functional>

class QAction;
class QMenu;

// What the right-click menus do with a value the user points at.
struct ValueActions {
    // Narrows the list's filter by a query term and applies it.
    std::function<void(const QString& term)> filter;
    // Opens Find with a query.
    std::function<void(const QString& query)> find;
};

// The value as it may stand in a menu's caption: past 40 characters shortened with "…", and
// an ampersand shown as itself rather than as a mnemonic.
QString valueCaption(const QString& value);

// Captions of the three entries offered for one value.
struct ValueCaptions {
    QString filter;
    QString exclude;
    QString find;
};

// Adds the entries that keep the messages matching term, drop them, and find them, before the
// menu's entry before (nullptr: at its end).
void addValueEntries(QMenu* menu, QAction* before, const ValueActions& actions, const QString& term,
                     const ValueCaptions& captions);
