#pragma once

#include <QDialog>

#include "log/text_matcher.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

// The small modeless find dialog: a text, a case option, a regular expression or query option
// and a direction, preset to down.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    // What the fields ask for, the text as Latin-1 bytes.
    veltrace::SearchPattern pattern() const;
    // Whether the text is a query over whole messages rather than a text to find.
    bool query() const;
    bool searchesDown() const;
    // Puts the keyboard focus in the text field with its text selected.
    void focusText();

signals:
    void findNext();

private:
    QLineEdit* findText_;
    QCheckBox* matchCase_;
    QCheckBox* regularExpression_;
    QCheckBox* query_;
    QRadioButton* up_;
    QRadioButton* down_;
};
