#pragma once

#include <QDialog>

#include <string_view>
#include <vector>

#include "app/pattern_history.h"
#include "app/query_check.h"
#include "log/search/text_matcher.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QRadioButton;

// The small modeless find dialog: a text, a case option, a regular expression or query option
// and a direction, preset to down. The texts looked for last are offered again, and the option
// chosen last is kept, across runs. A query is checked as it is typed, as the filter bar does.
class TFindDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFindDialog(QWidget* parent = nullptr);

    // What the fields ask for, the text as Latin-1 bytes.
    veltrace::SearchPattern pattern() const;
    // Whether the text is a query over whole messages rather than a text to find.
    bool query() const;
    bool searchesDown() const;
    // Shows a query to find, with the query option on.
    void setQuery(const QString& query);
    // Puts the keyboard focus in the text field with its text selected.
    void focusText();
    // The window's own query terms (such as "marked"), which a valid query may hold.
    void setQueryTermNames(std::vector<std::string_view> names);
    // The fault of the query shown, empty while it is valid or no query.
    const QString& queryError() const { return check_.error(); }
    int queryErrorMarkedFrom() const { return check_.markedFrom(); }

signals:
    void findNext();

private:
    void remember();
    void listHistory();
    QString modeName() const;
    void modeChanged();
    void checkQuery();

    QLineEdit* findText_;
    QCheckBox* matchCase_;
    QCheckBox* regularExpression_;
    QCheckBox* query_;
    QRadioButton* up_;
    QRadioButton* down_;
    PatternHistory history_;
    QMenu* historyMenu_;
    QueryCheck check_;
    std::vector<std::string_view> termNames_;
};
