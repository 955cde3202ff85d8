#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// The small modeless find dialog: a text, a case option and a direction, preset to down.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

signals:
    void findNext();

private:
    QLineEdit* findText_;
    QCheckBox* matchCase_;
    QRadioButton* up_;
    QRadioButton* down_;
};
