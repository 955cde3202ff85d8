#pragma once

#include <QObject>

#include "log/search/colour_rules.h"

class QWidget;

// The colour rules of the main window: loaded from the settings at the start, changed in their
// dialog and remembered when the user keeps them. The windows ask colouring() for colours.
class ColourRulesController : public QObject {
    Q_OBJECT
public:
    // window owns the dialog.
    explicit ColourRulesController(QWidget* window);

    veltrace::RowColouring& colouring() { return colouring_; }

    // Shows the rules in their dialog; OK applies and remembers them.
    void edit();
    // What decides the rules' term `marked`.
    void setMarked(veltrace::QueryEvaluator::Predicate marked);
    // The marks changed, and with them the colours of rules on `marked`.
    void marksChanged();

signals:
    // The colours of the messages may be others now: the rules or the marks they ask for
    // changed.
    void rulesChanged();

private:
    QWidget* window_;
    veltrace::RowColouring colouring_;
};
