/*
 * Keeps the rules being edited in the list items themselves: the text holds the query, the check
 * state holds the switch, and two data roles hold the colour and the query's fault. rules() reads
 * the items back in list order. The line edit and the colour button act only on the current item:
 * ruleSelected refills them when the selection moves, queryEdited writes typed text back, and
 * showFault stores validity. updateButtons recomputes everything derived from the items (move,
 * remove, OK, the edit's ground) each time, so no state is kept outside the list.
 */
#include "app/colour_rules_dialog.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "app/query_check.h"
#include "gui/latin1.h"

namespace {

// What an item keeps besides its text: the rule's colour and what is wrong with its query.
constexpr int kColourRole = Qt::UserRole;
// An empty string here means the query is valid; updateButtons reads this role on every item to
// decide OK.
constexpr int kFaultRole = Qt::UserRole + 1;

// A 16 by 16 square of the colour with a one-pixel outline in the painter's default pen. The
// temporary painter ends at its semicolon, so the drawing is finished before the icon is made.
QIcon swatch(const QColor& colour) {
    QPixmap picture(16, 16);
    picture.fill(colour);
    QPainter(&picture).drawRect(0, 0, 15, 15);
    return QIcon(picture);
}

// What is wrong with a query as typed, or an empty text.
QString faultOf(const QString& query) {
    // A veltrace::Error thrown while converting or checking the query becomes the fault text, so
    // the item is marked rather than the dialog failing.
    try {
        const auto fault = veltrace::colourRuleFault(veltrace::searchTextToLatin1(query));
        return fault ? QString::fromStdString(*fault) : QString();
    } catch (const veltrace::Error& error) {
        return QString::fromStdString(error.what());
    }
}

}  // namespace

ColourRulesDialog::ColourRulesDialog(std::vector<veltrace::ColourRule> rules, QWidget* parent)
    : QDialog(parent) {
    setObjectName("ColourRulesDialog");
    setWindowTitle("Colour rules");

    list_ = new QListWidget(this);
    list_->setObjectName("RuleList");
    for (const veltrace::ColourRule& rule : rules) {
        auto* item = new QListWidgetItem(list_);
        // showRule runs here before buttons_ exists, so its updateButtons call returns early.
        showRule(item, rule);
    }
    auto* add = new QPushButton("&Add", this);
    add->setObjectName("AddRule");
    remove_ = new QPushButton("&Remove", this);
    remove_->setObjectName("RemoveRule");
    up_ = new QPushButton("Move &up", this);
    up_->setObjectName("MoveRuleUp");
    down_ = new QPushButton("Move &down", this);
    down_->setObjectName("MoveRuleDown");
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {add, remove_, up_, down_}) {
        side->addWidget(button);
    }
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(side);

    query_ = new QLineEdit(this);
    query_->setObjectName("RuleQuery");
    query_->setPlaceholderText("a query, such as m3:SETUP or m2:REJ OR m2:FRMR");
    colour_ = new QPushButton("&Colour...", this);
    colour_->setObjectName("RuleColour");
    auto* edit = new QHBoxLayout;
    auto* queryLabel = new QLabel("&Query:", this);
    queryLabel->setBuddy(query_);
    edit->addWidget(queryLabel);
    edit->addWidget(query_, 1);
    edit->addWidget(colour_);

    auto* note = new QLabel(
        "The first switched-on rule whose query holds colours the message's row, its arrow in "
        "the message flow and its tick in the overview.",
        this);
    note->setWordWrap(true);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName("RuleButtons");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(top);
    layout->addLayout(edit);
    layout->addWidget(buttons_);

    connect(add, &QPushButton::clicked, this, &ColourRulesDialog::addRule);
    connect(remove_, &QPushButton::clicked, this, &ColourRulesDialog::removeRule);
    connect(up_, &QPushButton::clicked, this, [this] { moveRule(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { moveRule(1); });
    connect(colour_, &QPushButton::clicked, this, &ColourRulesDialog::chooseColour);
    // textEdited fires only on the user's typing, not on setText, so ruleSelected's refill does
    // not write back into the item or recheck it.
    connect(query_, &QLineEdit::textEdited, this, &ColourRulesDialog::queryEdited);
    connect(list_, &QListWidget::currentItemChanged, this, &ColourRulesDialog::ruleSelected);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Selecting row 0 fires currentItemChanged and so ruleSelected. The direct call after it
    // covers an empty list, where nothing fires, and leaves the edit and colour button disabled.
    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    ruleSelected();
    resize(640, 320);
}

std::vector<veltrace::ColourRule> ColourRulesDialog::rules() const {
    std::vector<veltrace::ColourRule> rules;
    for (int i = 0; i < list_->count(); ++i) {
        rules.push_back(ruleOf(list_->item(i)));
    }
    return rules;
}

// The colour is masked to 0xRRGGBB as in the settings. Any check state other than Checked counts
// as off.
veltrace::ColourRule ColourRulesDialog::ruleOf(const QListWidgetItem* item) const {
    return {veltrace::toLatin1(item->text()),
            static_cast<std::uint32_t>(item->data(kColourRole).value<QColor>().rgb()) & 0xffffff,
            item->checkState() == Qt::Checked};
}

// The query is checked afresh here, so a rule loaded from the settings that no longer parses shows
// as faulty from the start.
void ColourRulesDialog::showRule(QListWidgetItem* item, const veltrace::ColourRule& rule) {
    const QString query = veltrace::fromLatin1(rule.query);
    const QColor colour = QColor::fromRgb(rule.colour);
    // ItemIsUserCheckable lets the user toggle the rule's switch directly in the list.
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setText(query);
    item->setCheckState(rule.on ? Qt::Checked : Qt::Unchecked);
    item->setData(kColourRole, colour);
    item->setIcon(swatch(colour));
    showFault(item, faultOf(query));
}

// Any item's fault changes whether OK is allowed, because OK depends on all items, so the buttons
// are refreshed each time.
void ColourRulesDialog::showFault(QListWidgetItem* item, const QString& fault) {
    item->setData(kFaultRole, fault);
    item->setBackground(fault.isEmpty() ? QBrush() : QBrush(kInvalidQueryGround));
    item->setToolTip(fault);
    updateButtons();
}

void ColourRulesDialog::addRule() {
    auto* item = new QListWidgetItem(list_);
    // A new rule starts switched on with an empty query. Making it current fills the edit through
    // ruleSelected, and the focus moves there for typing.
    showRule(item, {"", 0x0060c0, true});
    list_->setCurrentItem(item);
    query_->setFocus();
}

void ColourRulesDialog::removeRule() {
    // With no current item this deletes null, which does nothing. ruleSelected then matches the
    // edit and buttons to whatever is current afterwards, including no item.
    delete list_->currentItem();
    ruleSelected();
}

void ColourRulesDialog::moveRule(int by) {
    const int row = list_->currentRow();
    const int to = row + by;
    // Example: with 3 rules and row 2 current, down gives to = 3, out of range, so nothing moves.
    // Row -1 means nothing is selected.
    if (row < 0 || to < 0 || to >= list_->count()) {
        return;
    }
    // takeItem removes the item without deleting it, so the same item, with its roles and check
    // state, is reinserted and made current again.
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(to, item);
    list_->setCurrentItem(item);
}

void ColourRulesDialog::chooseColour() {
    QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return;
    }
    QColorDialog dialog(item->data(kColourRole).value<QColor>(), this);
    dialog.setObjectName("RuleColourDialog");
    dialog.setWindowTitle("Rule colour");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && dialog.selectedColor().isValid()) {
        // Only the colour changes. ruleOf reads the item's other parts, and showRule redraws the
        // swatch and rechecks the query.
        veltrace::ColourRule rule = ruleOf(item);
        rule.colour = static_cast<std::uint32_t>(dialog.selectedColor().rgb()) & 0xffffff;
        showRule(item, rule);
    }
}

void ColourRulesDialog::ruleSelected() {
    QListWidgetItem* item = list_->currentItem();
    // With no current item the edit and the colour button are disabled and the edit is emptied.
    query_->setEnabled(item != nullptr);
    colour_->setEnabled(item != nullptr);
    query_->setText(item != nullptr ? item->text() : QString());
    updateButtons();
}

void ColourRulesDialog::queryEdited() {
    QListWidgetItem* item = list_->currentItem();
    if (item == nullptr) {
        return;
    }
    // Kept as typed, so that a character beyond Latin-1 stays to be seen and mended.
    item->setText(query_->text());
    showFault(item, faultOf(query_->text()));
}

void ColourRulesDialog::updateButtons() {
    if (buttons_ == nullptr) {
        return;  // still being built
    }
    // currentRow is -1 with no selection, which turns remove, up and down off. Down needs a row
    // below the current one: row 1 of 2 leaves it off, since 1 + 1 < 2 fails.
    const int row = list_->currentRow();
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row + 1 < list_->count());
    // OK is enabled only when every item's fault is empty; an empty list counts as valid.
    bool allValid = true;
    for (int i = 0; i < list_->count(); ++i) {
        allValid = allValid && list_->item(i)->data(kFaultRole).toString().isEmpty();
    }
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(allValid);
    const QListWidgetItem* item = list_->currentItem();
    // Starting from the dialog's own palette each time gives the edit the normal ground when no
    // item is current.
    QPalette colours = palette();
    if (item != nullptr) {
        const QString fault = item->data(kFaultRole).toString();
        colours.setColor(QPalette::Base, fault.isEmpty() ? kValidQueryGround : kInvalidQueryGround);
        query_->setToolTip(fault);
    }
    query_->setPalette(colours);
}
