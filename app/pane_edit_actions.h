#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractItemView;
class QAction;
class QPlainTextEdit;
class QWidget;

// Cut, Copy and Paste act on what has the keyboard focus, as its own keys would: a text pane,
// a text field of the window (the filter's, for one), or the message list, whose Copy takes
// the current row. Copy is enabled exactly while its key copies there: with a selection, or the
// list's current row. Cut needs a selection in a pane or an editable field (a pane's Cut changes
// nothing); Paste needs text on the clipboard and a pane or field with the focus.
class PaneEditActions : public QObject {
    Q_OBJECT
public:
    PaneEditActions(QWidget* window, QList<QPlainTextEdit*> panes, QAbstractItemView* list,
                    QAction* cut, QAction* copy, QAction* paste);

private:
    void focusChanged(QWidget* now);
    void updateEnabled();
    void copy();

    QWidget* window_;
    QList<QPlainTextEdit*> panes_;
    QAbstractItemView* list_;
    QAction* cut_;
    QAction* copy_;
    QAction* paste_;
    // The pane, field or list the commands act on; nothing when another control has the focus.
    QPointer<QWidget> focused_;
};
