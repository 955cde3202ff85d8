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
    connect(close, &QToolButton::clicked, this, &FilterBar::cleared);
}

veltrace::SearchPattern FilterBar::pattern() const {
    return {veltrace::toLatin1(text_->text()), matchCase_->isChecked(),
            regularExpression_->isChecked()};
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
    QWidget::keyPressEvent(event);
}
