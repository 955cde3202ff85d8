#pragma once

#include <QList>
#include <QObject>

#include "app/value_menu_entries.h"

class QContextMenuEvent;
class QPlainTextEdit;

// The right-click menu of the message panes: with text selected, entries that filter on,
// exclude or find the messages containing the selection's first line, above the pane's
// standard entries. Opened from the keyboard it stands at the text cursor.
class PaneContextMenu : public QObject {
    Q_OBJECT
public:
    PaneContextMenu(QList<QPlainTextEdit*> panes, ValueActions actions, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(QPlainTextEdit* pane, const QContextMenuEvent& event, bool atPointer);

    QList<QPlainTextEdit*> panes_;
    ValueActions actions_;
};
