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

    // What the bar shows; fails for a text that no log can contain.
    veltrace::SearchPattern pattern() const;
    // The pattern the list is filtered with, an empty one for none. A text that differs from
    // it is marked as not applied yet.
    const veltrace::SearchPattern& appliedPattern() const { return applied_; }
    void setApplied(const veltrace::SearchPattern& pattern);
    bool showsUnappliedText() const { return unapplied_; }
    // Shows the bar with the keyboard focus in its text field.
    void open();

signals:
    // Enter in the bar, or a changed option while there is a text: the bar asks to be applied.
    void applied();
    void cleared();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void markUnappliedText();
    void optionChanged();

    QLineEdit* text_;
    QCheckBox* matchCase_;
    QCheckBox* regularExpression_;
    veltrace::SearchPattern applied_;
    bool unapplied_ = false;
};
