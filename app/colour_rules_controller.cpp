/*
 * Holds the RowColouring that the windows read and loads it once in the constructor. rulesChanged
 * is emitted after an edit that alters the rules, after every setMarked, and after marksChanged
 * when the colouring reports a change.
 */
#include "app/colour_rules_controller.h"

#include "app/colour_rule_settings.h"
#include "app/colour_rules_dialog.h"

ColourRulesController::ColourRulesController(QWidget* window) : QObject(window), window_(window) {
    colouring_.setRules(loadColourRules());
}

void ColourRulesController::edit() {
    ColourRulesDialog dialog(colouring_.rules(), window_);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const std::vector<veltrace::ColourRule> rules = dialog.rules();
    saveColourRules(rules);
    // The rules are saved even when unchanged, which sets the kept flag. Only a real difference
    // triggers a repaint.
    if (rules != colouring_.rules()) {
        colouring_.setRules(rules);
        emit rulesChanged();
    }
}

void ColourRulesController::setMarked(veltrace::QueryEvaluator::Predicate marked) {
    colouring_.setMarked(std::move(marked));
    emit rulesChanged();
}

void ColourRulesController::marksChanged() {
    if (colouring_.marksChanged()) {
        emit rulesChanged();
    }
}
