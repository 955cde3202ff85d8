#pragma once

#include <QWidget>

#include <string_view>
#include <vector>

#include "app/list_filter.h"
#include "app/pattern_history.h"
#include "app/query_check.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QRadioButton;

// The bar above the column heading that filters the message list: a text taken plainly, as a
// regular expression or as a query, with the find options, applied on Enter; its close button
// clears the filter, Escape leaves the bar. The mode chosen last is kept across runs.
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
    const QString& queryError() const { return check_.error(); }
    // Where the text is marked as faulty from, or -1.
    int queryErrorMarkedFrom() const { return check_.markedFrom(); }
    // The window's own query terms (such as "marked"), which a valid query may hold.
    void setQueryTermNames(std::vector<std::string_view> names);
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
    // Escape in the bar: the keyboard goes back to the list, the filter stays.
    void left();
    // The query shown turned invalid, or another fault, or valid again (an empty error): the
    // text names the fault and where it is.
    void queryChecked(const QString& error);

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
    QueryCheck check_;
    std::vector<std::string_view> termNames_;
    PatternHistory history_;
    QMenu* historyMenu_;
};
