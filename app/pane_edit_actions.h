#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QPlainTextEdit;
class QWidget;

// Cut, Copy and Paste act on the text pane that has the keyboard focus and are disabled while
// none has it; Cut and Copy need a selection in that pane, Paste needs text on the clipboard.
class PaneEditActions : public QObject {
    Q_OBJECT
public:
    PaneEditActions(QWidget* window, QList<QPlainTextEdit*> panes, QAction* cut, QAction* copy,
                    QAction* paste);

private:
    void focusChanged(QWidget* now);
    void updateEnabled();

    QWidget* window_;
    QList<QPlainTextEdit*> panes_;
    QAction* cut_;
    QAction* copy_;
    QAction* paste_;
    QPointer<QPlainTextEdit> focusedPane_;
};
