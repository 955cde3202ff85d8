/*
 * A form of line fields, one for each field of CallRules, that the constructor fills from the
 * given rules and rules() reads back. Text passes between the fields and the rules as Latin-1.
 * Lists of event names are joined with a comma and a blank for showing and split on commas for
 * reading. Reset to defaults refills the form from default-constructed rules and leaves the dialog
 * open. Ok first checks the rules; on a fault it shows the fault's text in red below the form and
 * keeps the dialog open.
 */
#include "calls/call_rules_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "gui/latin1.h"

namespace {

QString fromText(const std::string& text) {
    return veltrace::fromLatin1(text);
}

// Fields are read back as Latin-1, the same encoding they were filled in.
std::string toText(const QLineEdit* field) {
    return veltrace::toLatin1(field->text());
}

// Event names are listed with commas between them, since a name may hold blanks.
QString fromNames(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) {
        list << fromText(name);
    }
    return list.join(", ");
}

std::vector<std::string> toNames(const QLineEdit* field) {
    std::vector<std::string> names;
    // With SETUP, a lone blank, then RELEASE and a trailing comma, Qt drops the empty last part.
    // The blank part is dropped by the trimmed check, which leaves SETUP and RELEASE.
    for (const QString& name : field->text().split(',', Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty()) {
            names.push_back(veltrace::toLatin1(name.trimmed()));
        }
    }
    return names;
}

}  // namespace

TCallRulesDialog::TCallRulesDialog(const veltrace::CallRules& rules, QWidget* parent)
    : QDialog(parent) {
    setObjectName("CallRulesDialog");
    setWindowTitle("Call rules");
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        "A message belongs to a call when a line of its panes matches the key expression; its "
        "layer 3 message names the event. Expressions are Perl-compatible.",
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Each call makes a field with an object name, so it can be found by name, and with a tooltip,
    // then adds it as a captioned row. Rows appear in the order of the calls below.
    const auto add = [&](const char* name, const QString& caption, const QString& hint) {
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setToolTip(hint);
        form->addRow(caption, field);
        return field;
    };
    key_ = add("KeyExpression",
               "Key expression:", "Its first group captures the call reference's octets in hex");
    start_ = add("StartNames", "Start:", "Layer 3 messages that start a call, with commas between");
    alert_ = add("AlertNames", "Alert:", "Layer 3 messages that alert");
    answer_ = add("AnswerNames", "Answer:", "Layer 3 messages that answer a call");
    clear_ = add("ClearNames", "Clear:", "Layer 3 messages that clear a call");
    end_ = add("EndNames", "End:", "Layer 3 messages that end a call and free its key");
    number_ = add("NumberExpression",
                  "Number expression:", "Its first group captures the digits of a party's number");
    calling_ =
        add("CallingText", "Calling party line:", "The line after which the calling number stands");
    called_ =
        add("CalledText", "Called party line:", "The line after which the called number stands");
    element_ =
        add("ElementText", "Next element line:", "A line that holds this ends a number's search");
    cause_ = add("CauseExpression", "Cause expression:",
                 "Its first group captures the cause's number, its second the cause's text");
    // Hidden at first; showFault shows it and showRules hides it again.
    fault_ = new QLabel(this);
    fault_->setObjectName("RulesFault");
    fault_->setWordWrap(true);
    fault_->setStyleSheet("color: red");
    fault_->hide();
    layout->addWidget(fault_);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::RestoreDefaults, this);
    buttons->setObjectName("RulesButtons");
    buttons->button(QDialogButtonBox::RestoreDefaults)->setText("Reset to defaults");
    buttons->button(QDialogButtonBox::RestoreDefaults)->setObjectName("ResetRules");
    connect(buttons, &QDialogButtonBox::accepted, this, &TCallRulesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TCallRulesDialog::reject);
    // Default-constructed CallRules fill the form with the defaults. Only the form changes, and
    // the dialog stays open.
    connect(buttons->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { showRules({}); });
    layout->addWidget(buttons);
    showRules(rules);
    // The width is set to 560; the height is what the layout asks for.
    resize(560, sizeHint().height());
}

veltrace::CallRules TCallRulesDialog::rules() const {
    // Designated initializers must follow the order in which CallRules declares its fields, so
    // this list has to change with that struct.
    return {.keyExpression = toText(key_),
            .startNames = toNames(start_),
            .alertNames = toNames(alert_),
            .answerNames = toNames(answer_),
            .clearNames = toNames(clear_),
            .endNames = toNames(end_),
            .numberExpression = toText(number_),
            .callingText = toText(calling_),
            .calledText = toText(called_),
            .elementText = toText(element_),
            .causeExpression = toText(cause_)};
}

// Every field is overwritten, so empty text or lists in the rules clear the form. A fault shown
// before is hidden because it belonged to the earlier text.
void TCallRulesDialog::showRules(const veltrace::CallRules& rules) {
    key_->setText(fromText(rules.keyExpression));
    start_->setText(fromNames(rules.startNames));
    alert_->setText(fromNames(rules.alertNames));
    answer_->setText(fromNames(rules.answerNames));
    clear_->setText(fromNames(rules.clearNames));
    end_->setText(fromNames(rules.endNames));
    number_->setText(fromText(rules.numberExpression));
    calling_->setText(fromText(rules.callingText));
    called_->setText(fromText(rules.calledText));
    element_->setText(fromText(rules.elementText));
    cause_->setText(fromText(rules.causeExpression));
    fault_->hide();
}

void TCallRulesDialog::showFault(const QString& fault) {
    fault_->setText(fault);
    fault_->show();
}

// The check runs on exactly what rules() returns, so the dialog closes with Ok only on rules that
// passed checkCallRules.
void TCallRulesDialog::accept() {
    try {
        veltrace::checkCallRules(rules());
    } catch (const veltrace::InvalidCallRules& fault) {
        // The fault's text is read as UTF-8.
        showFault(QString::fromUtf8(fault.what()));
        return;
    }
    QDialog::accept();
}
