#pragma once

#include <QWidget>

#include "app/list_filter.h"
#include "app/pattern_history.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QRadioButton;

// The bar above the column heading that filters the message list: a text taken plainly, as a
// regular expression or as a query, with the find options, applied on Enter; Escape or its
// close button clears the filter. The mode chosen last is kept across runs.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(QWidget* parent = nullptr);

    // What the bar shows; fails for a text that no log can contain.
    FilterPattern pattern() const;
    // The pattern the list is filtered with, an empty one for none. A text that differs from
    // it is marked as not applied yet.
    const FilterPattern& appliedPattern() const { return applied_; }
    void setApplied(const FilterPattern& pattern);
    bool showsUnappliedText() const { return unapplied_; }
    // The fault of the query the bar shows, empty while it is valid or no query.
    const QString& queryError() const { return queryError_; }
    // Shows the bar with the keyboard focus in its text field.
    void open();
    // Narrows the filter by a query term and applies it: the term is added to a valid query the
    // open bar shows, or replaces what the bar shows otherwise.
    void addQueryTerm(const QString& term);
    // Filters by query alone, in place of what the bar shows, and applies it.
    void showQuery(const QString& query);

signals:
    // Enter in the bar, or a changed option while there is a text: the bar asks to be applied.
    void applied();
    void cleared();
    // The query typed turned invalid; the text names the fault and where it is.
    void queryInvalid(const QString& error);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void textChanged();
    void optionChanged();
    void modeChanged();
    void checkQuery();
    void showState();
    // Shows text in the mode of the button and applies it.
    void applyShown(const QString& text, QRadioButton* mode);
    QRadioButton* modeButton(const QString& mode) const;
    QString modeName() const;
    void listHistory();

    QLineEdit* text_;
    QCheckBox* matchCase_;
    QRadioButton* plainText_;
    QRadioButton* regularExpression_;
    QRadioButton* query_;
    FilterPattern applied_;
    bool unapplied_ = false;
    QString queryError_;
    PatternHistory history_;
    QMenu* historyMenu_;
};
