#pragma once

#include <QMainWindow>

class TFormAwkSelect;
class TFormAwkResult;

// The main window: the message list of the opened log and the selected message in three panes.
class TFormLog : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormLog(QWidget* parent = nullptr);
};
