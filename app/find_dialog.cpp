#include "app/find_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TFindDialog::TFindDialog(QWidget* parent)
    : QDialog(parent),
      findText_(new QLineEdit(this)),
      matchCase_(new QCheckBox("Match &case", this)),
      up_(new QRadioButton("&Up")),
      down_(new QRadioButton("&Down")) {
    setObjectName("FindDialog1");
    setWindowTitle("Find");
    setModal(false);
    findText_->setObjectName("FindText");
    matchCase_->setObjectName("MatchCase");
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
    findNextButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("CancelButton");
    connect(findNextButton, &QPushButton::clicked, this, &TFindDialog::findNext);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* findWhat = new QLabel("Fi&nd what:", this);
    findWhat->setBuddy(findText_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(findWhat, 0, 0);
    layout->addWidget(findText_, 0, 1);
    layout->addWidget(matchCase_, 1, 0);
    layout->addWidget(direction, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1);
    setFixedSize(sizeHint());
}
