#pragma once

#include <QDialog>

#include "log/calls/call_rules.h"

class QLabel;
class QLineEdit;

// The dialog "Call rules": how messages are grouped into calls (the key expression, the names of
// the events, the expressions of the parties' numbers and of the cause). OK takes rules only
// when every expression is valid; otherwise the dialog stays open and says which rule is wrong
// and why.
class TCallRulesDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCallRulesDialog(const veltrace::CallRules& rules, QWidget* parent = nullptr);

    // The rules the fields show.
    veltrace::CallRules rules() const;
    void showRules(const veltrace::CallRules& rules);
    // Says that the rules kept could not be read, so that the defaults are shown.
    void showFault(const QString& fault);

    void accept() override;

private:
    QLineEdit* key_;
    QLineEdit* start_;
    QLineEdit* alert_;
    QLineEdit* answer_;
    QLineEdit* clear_;
    QLineEdit* end_;
    QLineEdit* number_;
    QLineEdit* calling_;
    QLineEdit* called_;
    QLineEdit* element_;
    QLineEdit* cause_;
    QLabel* fault_;
};
