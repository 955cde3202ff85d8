#pragma once

#include <QObject>
#include <functional>

class QLineEdit;
class QToolButton;

// Opens a search field's list of past patterns from the keyboard: Alt+Down in the field, or
// Down while the field is empty or shows what was used last, where Down has nothing else to do.
class HistoryKeys : public QObject {
public:
    // button pops up the list; unchanged tells whether the field shows what was used last.
    HistoryKeys(QLineEdit* field, QToolButton* button, std::function<bool()> unchanged);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* field_;
    QToolButton* button_;
    std::function<bool()> unchanged_;
};
