#pragma once

#include <QWidget>

#include "log/text_matcher.h"

class QCheckBox;
class QLineEdit;

// The bar above the column heading that filters the message list: a text with the find
// options, applied on Enter; Escape or its close button clears the filter.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);

    veltrace::SearchPattern pattern() const;
    // Shows the bar with the keyboard focus in its text field.
    void open();

signals:
    void applied();
    void cleared();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* text_;
    QCheckBox* matchCase_;
    QCheckBox* regularExpression_;
};
