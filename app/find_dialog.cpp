/*
 * Shows a non-modal dialog that collects a text, its mode (plain, regular expression or query), a
 * case option and a direction, and emits findNext when Find Next is pressed. The constructor
 * restores the mode stored in QSettings before it connects the mode boxes to modeChanged, so
 * restoring neither writes the setting back nor runs the check. After that, every mode change
 * stores the mode and re-runs checkQuery, and so does every edit of the text. A history menu is
 * rebuilt from history_ each time it opens, and a chosen entry restores both its text and its
 * mode. Callers read the search through pattern(), query() and searchesDown().
 */
#include "app/find_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/history_keys.h"
#include "gui/latin1.h"

namespace {

// The key under which modeName() is saved; the three mode strings below are also the modes stored
// with each history entry.
constexpr const char* kModeKey = "Find/Mode";
constexpr const char* kPlainMode = "plain";
constexpr const char* kExpressionMode = "regex";
constexpr const char* kQueryMode = "query";

}  // namespace

TFindDialog::TFindDialog(QWidget* parent)
    : QDialog(parent),
      findText_(new QLineEdit(this)),
      matchCase_(new QCheckBox("Match &case", this)),
      regularExpression_(new QCheckBox("&Regular expression", this)),
      query_(new QCheckBox("&Query", this)),
      up_(new QRadioButton("&Up")),
      down_(new QRadioButton("&Down")),
      history_("Find/History"),
      historyMenu_(new QMenu(this)),
      check_(findText_) {
    setObjectName("FindDialog1");
    setWindowTitle("Find");
    setModal(false);
    findText_->setObjectName("FindText");
    matchCase_->setObjectName("MatchCase");
    regularExpression_->setObjectName("RegularExpression");
    query_->setObjectName("Query");
    // A query has its own regular expressions, between slashes.
    connect(query_, &QCheckBox::toggled, regularExpression_, &QCheckBox::setDisabled);
    // Falls back to plain when nothing is stored; an unknown stored value leaves both boxes
    // unchecked, which also reads as plain.
    const QString mode = QSettings().value(kModeKey, kPlainMode).toString();
    // Because the toggled-to-setDisabled link above already exists, restoring query mode here also
    // greys out the regular expression box.
    query_->setChecked(mode == kQueryMode);
    regularExpression_->setChecked(mode == kExpressionMode);
    connect(query_, &QCheckBox::toggled, this, &TFindDialog::modeChanged);
    connect(regularExpression_, &QCheckBox::toggled, this, &TFindDialog::modeChanged);
    connect(findText_, &QLineEdit::textChanged, this, &TFindDialog::checkQuery);
    up_->setObjectName("DirectionUp");
    down_->setObjectName("DirectionDown");
    down_->setChecked(true);

    auto* direction = new QGroupBox("Direction", this);
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(up_);
    directionLayout->addWidget(down_);

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    auto* findNextButton = buttons->addButton("&Find Next", QDialogButtonBox::ActionRole);
    findNextButton->setObjectName("FindNextButton");
    // As the default button, Find Next is pressed when Enter is hit in the text field.
    findNextButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
    // Qt calls slots in the order they were connected, so the text enters the history before
    // findNext starts the search.
    connect(findNextButton, &QPushButton::clicked, this, &TFindDialog::remember);
    connect(findNextButton, &QPushButton::clicked, this, &TFindDialog::findNext);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* findWhat = new QLabel("Fi&nd what:", this);
    findWhat->setBuddy(findText_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(findWhat, 0, 0);
    auto* pastPatterns = new QToolButton(this);
    pastPatterns->setObjectName("FindHistory");
    pastPatterns->setArrowType(Qt::DownArrow);
    pastPatterns->setToolTip("The texts looked for last");
    pastPatterns->setPopupMode(QToolButton::InstantPopup);
    pastPatterns->setMenu(historyMenu_);
    historyMenu_->setObjectName("FindHistoryMenu");
    // Rebuilding on aboutToShow makes the menu list the entries as they are at that moment.
    connect(historyMenu_, &QMenu::aboutToShow, this, &TFindDialog::listHistory);
    // Its lambda reports the field as unchanged when it holds the newest history entry, so a plain
    // Down then opens the history instead of being passed to the field.
    new HistoryKeys(findText_, pastPatterns, [this] {
        return !history_.entries().isEmpty() &&
               history_.entries().first().text == findText_->text();
    });
    auto* field = new QHBoxLayout;
    field->addWidget(findText_, 1);
    field->addWidget(pastPatterns);
    layout->addLayout(field, 0, 1);
    auto* options = new QVBoxLayout;
    options->addWidget(matchCase_);
    options->addWidget(regularExpression_);
    options->addWidget(query_);
    layout->addLayout(options, 1, 0);
    layout->addWidget(direction, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1);
    // The dialog keeps the size its layout asks for and cannot be resized.
    setFixedSize(sizeHint());
}

// The query flag is not part of the pattern; callers ask query() to decide between a text search
// and a query.
veltrace::SearchPattern TFindDialog::pattern() const {
    return {veltrace::searchTextToLatin1(findText_->text()), matchCase_->isChecked(),
            regularExpression_->isChecked()};
}

QString TFindDialog::modeName() const {
    // The query box takes precedence because the regular expression box can still be checked while
    // a query disables it.
    return query() ? kQueryMode : regularExpression_->isChecked() ? kExpressionMode : kPlainMode;
}

void TFindDialog::modeChanged() {
    QSettings().setValue(kModeKey, modeName());
    checkQuery();
}

// A query term can become valid or invalid when the list of known names changes, so the text is
// checked again.
void TFindDialog::setQueryTermNames(std::vector<std::string_view> names) {
    termNames_ = std::move(names);
    checkQuery();
}

void TFindDialog::checkQuery() {
    check_.update(query(), termNames_);
    // Starting from the dialog's own palette resets the field to its normal background whenever
    // neither case below applies.
    QPalette colours = palette();
    if (!check_.error().isEmpty()) {
        colours.setColor(QPalette::Base, kInvalidQueryGround);
    } else if (query() && !findText_->text().isEmpty()) {
        colours.setColor(QPalette::Base, kValidQueryGround);
    }
    findText_->setPalette(colours);
    findText_->setToolTip(check_.error());
}

void TFindDialog::remember() {
    // Empty texts are not stored; each entry keeps the mode it was searched with.
    if (!findText_->text().isEmpty()) {
        history_.add({findText_->text(), modeName()});
    }
}

void TFindDialog::listHistory() {
    historyMenu_->clear();
    for (const PastPattern& past : history_.entries()) {
        const QString mode = past.mode == kQueryMode        ? "Query"
                             : past.mode == kExpressionMode ? "Regular expression"
                                                            : "Plain text";
        // Qt shows the part after the tab in the menu's shortcut column, so the mode lines up at
        // the right.
        QAction* action = historyMenu_->addAction(QString("%1\t%2").arg(past.text, mode));
        // past is captured by value because clear() throws away the actions, and the history
        // entries can change, before the next time the menu opens.
        connect(action, &QAction::triggered, this, [this, past] {
            findText_->setText(past.text);
            query_->setChecked(past.mode == kQueryMode);
            regularExpression_->setChecked(past.mode == kExpressionMode);
            focusText();
        });
    }
    if (history_.entries().isEmpty()) {
        // A disabled entry stands in for an empty history, so the menu never opens blank.
        historyMenu_->addAction("Nothing looked for yet")->setEnabled(false);
    }
}

bool TFindDialog::query() const {
    return query_->isChecked();
}

// setText runs checkQuery under the old mode, and setChecked then re-checks through modeChanged;
// if query was already on, there is no toggle, but the first check already ran in query mode.
void TFindDialog::setQuery(const QString& query) {
    findText_->setText(query);
    query_->setChecked(true);
    regularExpression_->setChecked(false);
}

bool TFindDialog::searchesDown() const {
    return down_->isChecked();
}

void TFindDialog::focusText() {
    findText_->setFocus();
    // With the text selected, typing replaces the last search text.
    findText_->selectAll();
}
