/*
 * Holds the filter text, a case option and one of three modes, gives them out as a FilterPattern
 * through pattern(), and learns what was applied through setApplied. Enter, or a change of mode or
 * case while text is present, emits applied; a history entry, showQuery and addQueryTerm set the
 * text and apply it the same way, while typing alone only marks the text as unapplied. Query mode
 * is checked as the text and term names change, and showState colours the field from that check
 * and from whether the shown text equals the applied one. The mode is kept in QSettings and the
 * used texts in history_.
 */
#include "app/filter_bar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QToolButton>

#include "app/history_keys.h"
#include "app/query_help.h"
#include "common/error.h"
#include "gui/latin1.h"
#include "log/search/query.h"

namespace {

// The stored mode names; modeButton maps them back to buttons.
constexpr const char* kModeKey = "Filter/Mode";
constexpr const char* kPlainMode = "plain";
constexpr const char* kExpressionMode = "regex";
constexpr const char* kQueryMode = "query";
constexpr const char* kHistoryKey = "Filter/History";

}  // namespace

FilterBar::FilterBar(QWidget* parent)
    : QWidget(parent),
      text_(new QLineEdit(this)),
      matchCase_(new QCheckBox("Match case", this)),
      plainText_(new QRadioButton("Plain text", this)),
      regularExpression_(new QRadioButton("Regular expression", this)),
      query_(new QRadioButton("Query", this)),
      check_(text_),
      history_(kHistoryKey),
      historyMenu_(new QMenu(this)) {
    setObjectName("FilterBar");
    text_->setObjectName("FilterText");
    text_->setPlaceholderText(
        "Show only the messages that match; Enter applies, F6 goes back to the list");
    matchCase_->setObjectName("FilterMatchCase");
    plainText_->setObjectName("FilterPlainText");
    regularExpression_->setObjectName("FilterRegularExpression");
    query_->setObjectName("FilterQuery");
    auto* modes = new QButtonGroup(this);
    for (QRadioButton* mode : {plainText_, regularExpression_, query_}) {
        modes->addButton(mode);
    }
    // A new user starts with the query, which also finds a plain word.
    modeButton(QSettings().value(kModeKey, kQueryMode).toString())->setChecked(true);

    auto* pastPatterns = new QToolButton(this);
    pastPatterns->setObjectName("FilterHistory");
    pastPatterns->setArrowType(Qt::DownArrow);
    pastPatterns->setToolTip("The filters used last");
    pastPatterns->setPopupMode(QToolButton::InstantPopup);
    pastPatterns->setMenu(historyMenu_);
    historyMenu_->setObjectName("FilterHistoryMenu");
    connect(historyMenu_, &QMenu::aboutToShow, this, &FilterBar::listHistory);
    // HistoryKeys is told through the predicate whether the shown text is the applied one.
    new HistoryKeys(text_, pastPatterns, [this] { return !unapplied_; });

    auto* help = new QToolButton(this);
    help->setObjectName("FilterQueryHelp");
    help->setText("?");
    help->setToolTip("The query language");
    // The query help is a modal box made anew at each click.
    connect(help, &QToolButton::clicked, this, [this] {
        QMessageBox page(QMessageBox::Information, kQueryHelpTitle, kQueryHelpText, QMessageBox::Ok,
                         this);
        page.setObjectName("QueryHelp");
        page.exec();
    });

    auto* close = new QToolButton(this);
    close->setObjectName("FilterClose");
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip("Clear the filter (Escape)");
    close->setAutoRaise(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    // Alt+F belongs to the File menu.
    auto* label = new QLabel("Fil&ter:", this);
    label->setBuddy(text_);
    layout->addWidget(label);
    layout->addWidget(text_, 1);
    layout->addWidget(pastPatterns);
    layout->addWidget(matchCase_);
    layout->addWidget(plainText_);
    layout->addWidget(regularExpression_);
    layout->addWidget(query_);
    layout->addWidget(help);
    layout->addWidget(close);

    // Enter in the field only emits applied; the bar itself filters nothing.
    connect(text_, &QLineEdit::returnPressed, this, &FilterBar::applied);
    connect(text_, &QLineEdit::textChanged, this, &FilterBar::textChanged);
    connect(matchCase_, &QCheckBox::toggled, this, &FilterBar::optionChanged);
    // buttonToggled fires for the button that was unchecked too; acting only on checked runs
    // modeChanged once per switch.
    connect(modes, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        if (checked) {
            modeChanged();
        }
    });
    connect(close, &QToolButton::clicked, this, &FilterBar::cleared);
    // Checks the stored mode against the starting text and paints the starting state.
    checkQuery();
    showState();
}

// Plain mode is neither flag: regularExpression_ gives the expression flag and query_ the query
// flag, so a query never sets the expression flag.
FilterPattern FilterBar::pattern() const {
    return {{veltrace::searchTextToLatin1(text_->text()), matchCase_->isChecked(),
             regularExpression_->isChecked()},
            query_->isChecked()};
}

QRadioButton* FilterBar::modeButton(const QString& mode) const {
    // Any stored name but "plain" or "regex", an unknown one included, selects the query.
    return mode == kPlainMode ? plainText_ : mode == kExpressionMode ? regularExpression_ : query_;
}

QString FilterBar::modeName() const {
    return plainText_->isChecked()           ? kPlainMode
           : regularExpression_->isChecked() ? kExpressionMode
                                             : kQueryMode;
}

void FilterBar::listHistory() {
    // The menu is rebuilt at each opening from history_, each entry showing its text and, after a
    // tab, its mode's button caption; choosing it sets that text and mode.
    historyMenu_->clear();
    for (const PastPattern& past : history_.entries()) {
        const QString mode = modeButton(past.mode)->text();
        QAction* action = historyMenu_->addAction(QString("%1\t%2").arg(past.text, mode));
        connect(action, &QAction::triggered, this,
                [this, past] { applyShown(past.text, modeButton(past.mode)); });
    }
    if (history_.entries().isEmpty()) {
        historyMenu_->addAction("No filter used yet")->setEnabled(false);
    }
}

void FilterBar::setApplied(const FilterPattern& pattern) {
    // An empty text is applied but not recorded; query wins over the expression flag when the mode
    // name is chosen.
    if (!pattern.search.text.empty()) {
        history_.add({veltrace::fromLatin1(pattern.search.text), pattern.query ? kQueryMode
                                                                 : pattern.search.regularExpression
                                                                     ? kExpressionMode
                                                                     : kPlainMode});
    }
    applied_ = pattern;
    showState();
}

void FilterBar::textChanged() {
    checkQuery();
    showState();
}

void FilterBar::modeChanged() {
    // The mode is saved at each switch, so the next start opens in it.
    QSettings().setValue(kModeKey, modeName());
    checkQuery();
    showState();
    optionChanged();
}

void FilterBar::optionChanged() {
    // The list always uses what the bar shows.
    if (!text_->text().isEmpty()) {
        emit applied();
    }
}

void FilterBar::setQueryTermNames(std::vector<std::string_view> names) {
    termNames_ = std::move(names);
    checkQuery();
    showState();
}

void FilterBar::checkQuery() {
    // queryChecked goes out only when check_.update returns true.
    if (check_.update(query_->isChecked(), termNames_)) {
        emit queryChecked(check_.error());
    }
}

void FilterBar::showState() {
    // Both empty counts as applied; otherwise any difference does not: applied "foo" with "fo"
    // shown is unapplied.
    unapplied_ = veltrace::fromLatin1(applied_.search.text) != text_->text() &&
                 !(applied_.search.text.empty() && text_->text().isEmpty());
    QFont font = text_->font();
    font.setItalic(unapplied_);
    text_->setFont(font);
    QPalette colours = palette();
    // One ground at a time, in this order: query error, filled-in query, unapplied text, else the
    // palette's own.
    if (!queryError().isEmpty()) {
        colours.setColor(QPalette::Base, kInvalidQueryGround);
    } else if (query_->isChecked() && !text_->text().isEmpty()) {
        colours.setColor(QPalette::Base, kValidQueryGround);
    } else if (unapplied_) {
        colours.setColor(QPalette::Base, QColor(0xff, 0xf4, 0xc8));
    }
    text_->setPalette(colours);
    // The tooltip follows the same order, minus the filled-in query.
    text_->setToolTip(!queryError().isEmpty() ? queryError()
                      : unapplied_ ? "Not applied yet: Enter filters the list with this text"
                                   : QString());
}

void FilterBar::open() {
    show();
    // Reopening the bar re-emits a standing query error.
    if (!queryError().isEmpty()) {
        emit queryChecked(queryError());
    }
    text_->setFocus();
    text_->selectAll();
}

void FilterBar::addQueryTerm(const QString& term) {
    QString text = term;
    // A cleared filter leaves its text in the hidden bar; it is no longer part of the filter.
    if (!isHidden() && query_->isChecked() && queryError().isEmpty() &&
        !text_->text().trimmed().isEmpty()) {
        const QString shown = text_->text().trimmed();
        // The term narrows the whole query, not the last operand of an OR.
        const bool alternatives =
            veltrace::parseQuery(veltrace::searchTextToLatin1(shown), termNames_).rootNode().kind ==
            veltrace::QueryNode::Kind::Or;
        text = (alternatives ? '(' + shown + ')' : shown) + ' ' + term;
    }
    applyShown(text, query_);
}

void FilterBar::showQuery(const QString& query) {
    applyShown(query, query_);
}

void FilterBar::applyShown(const QString& text, QRadioButton* mode) {
    text_->setText(text);
    show();
    // Selecting another mode runs modeChanged and then optionChanged, which emits applied when the
    // text set above is not empty; emitting here as well would apply twice.
    if (mode->isChecked()) {
        emit applied();
    } else {
        mode->setChecked(true);  // the change of mode applies the bar
    }
}

void FilterBar::keyPressEvent(QKeyEvent* event) {
    // A typed query is never lost by a reflex: Escape first leaves the bar, and only an Escape
    // in the list then clears the filter.
    if (event->key() == Qt::Key_Escape) {
        emit left();
        return;
    }
    // Enter on an option applies the bar, as it does in the text field, which passes its Enter
    // on after it applied.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        focusWidget() != text_) {
        emit applied();
        return;
    }
    QWidget::keyPressEvent(event);
}
