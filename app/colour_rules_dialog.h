#pragma once

#include <QDialog>
#include <vector>

#include "log/search/colour_rules.h"

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Options › Colour rules: the ordered rules, each a query, a colour and a switch. The selected
// rule's query is edited below the list, red while it is no valid query and green when it is,
// as in the filter bar; OK keeps the rules only when every query is valid.
class ColourRulesDialog : public QDialog {
    Q_OBJECT
public:
    ColourRulesDialog(std::vector<veltrace::ColourRule> rules, QWidget* parent = nullptr);

    std::vector<veltrace::ColourRule> rules() const;

private:
    void addRule();
    void removeRule();
    void moveRule(int by);
    void chooseColour();
    void ruleSelected();
    void queryEdited();
    // Shows the item's query, colour, switch and validity.
    void showRule(QListWidgetItem* item, const veltrace::ColourRule& rule);
    void showFault(QListWidgetItem* item, const QString& fault);
    veltrace::ColourRule ruleOf(const QListWidgetItem* item) const;
    void updateButtons();

    QListWidget* list_ = nullptr;
    QLineEdit* query_ = nullptr;
    QPushButton* colour_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};
