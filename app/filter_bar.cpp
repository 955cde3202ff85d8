#include "app/filter_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include "gui/latin1.h"

FilterBar::FilterBar(QWidget* parent)
    : QWidget(parent),
      text_(new QLineEdit(this)),
      matchCase_(new QCheckBox("Match case", this)),
      regularExpression_(new QCheckBox("Regular expression", this)) {
    setObjectName("FilterBar");
    text_->setObjectName("FilterText");
    text_->setPlaceholderText("Show only the messages that contain this text; Enter applies");
    matchCase_->setObjectName("FilterMatchCase");
    regularExpression_->setObjectName("FilterRegularExpression");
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
    layout->addWidget(matchCase_);
    layout->addWidget(regularExpression_);
    layout->addWidget(close);

    connect(text_, &QLineEdit::returnPressed, this, &FilterBar::applied);
    connect(text_, &QLineEdit::textChanged, this, &FilterBar::markUnappliedText);
    connect(matchCase_, &QCheckBox::toggled, this, &FilterBar::optionChanged);
    connect(regularExpression_, &QCheckBox::toggled, this, &FilterBar::optionChanged);
    connect(close, &QToolButton::clicked, this, &FilterBar::cleared);
}

veltrace::SearchPattern FilterBar::pattern() const {
    return {veltrace::searchTextToLatin1(text_->text()), matchCase_->isChecked(),
            regularExpression_->isChecked()};
}

void FilterBar::setApplied(const veltrace::SearchPattern& pattern) {
    applied_ = pattern;
    markUnappliedText();
}

void FilterBar::optionChanged() {
    // The list always uses what the bar shows.
    if (!text_->text().isEmpty()) {
        emit applied();
    }
}

void FilterBar::markUnappliedText() {
    const bool unapplied = veltrace::fromLatin1(applied_.text) != text_->text() &&
                           !(applied_.text.empty() && text_->text().isEmpty());
    if (unapplied == unapplied_) {
        return;
    }
    unapplied_ = unapplied;
    QFont font = text_->font();
    font.setItalic(unapplied);
    text_->setFont(font);
    QPalette colours = palette();
    if (unapplied) {
        colours.setColor(QPalette::Base, QColor(0xff, 0xf4, 0xc8));
    }
    text_->setPalette(colours);
    text_->setToolTip(unapplied ? "Not applied yet: Enter filters the list with this text"
                                : QString());
}

void FilterBar::open() {
    show();
    text_->setFocus();
    text_->selectAll();
}

void FilterBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        emit cleared();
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
