#pragma once

#include <QList>

class QAction;
class QWidget;

// Every command of the main window but the tool bar toggle. The tool bar buttons and the menu
// items show what these carry: caption, hint, enabled state, picture and shortcut.
struct FormLogActions {
    QAction* FileNew1;
    QAction* FileOpen1;
    QAction* FileReload1;
    QAction* FileSave1;
    QAction* FileSaveAs1;
    QAction* FileSend1;
    QAction* FileExit1;
    QAction* EditCut1;
    QAction* EditCopy1;
    QAction* EditPaste1;
    QAction* HelpAbout1;
    QAction* Helpshow;
    QAction* runAwk;
    QAction* Find;
    QAction* showFlow;

    QList<QAction*> all() const;
};

// Creates the actions as children of window, their shortcuts active in its whole window.
FormLogActions createFormLogActions(QWidget* window);
