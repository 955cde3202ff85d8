#pragma once

#include <QByteArray>
#include <QMainWindow>

// The window "Awk Result": the output lines of the last script run, linked to the messages by
// their time keys.
class TFormAwkResult : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormAwkResult(QWidget* parent = nullptr);

    // Selects the first result line that carries key within its first 20 characters, without
    // running the window's own click handling. Does nothing for an empty key or no such line.
    void selectLineCarryingKey(const QByteArray& key);

signals:
    // The user chose a result line whose time key looks for a message: the main window selects
    // the first message with that key, without searching back into this window.
    void timeKeyChosen(const QByteArray& key);
};
