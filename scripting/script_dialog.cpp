#include "scripting/script_dialog.h"

#include <QLabel>

#include "scripting/result_window.h"

TFormAwkSelect::TFormAwkSelect(const QString& /*programFolder*/, TFormAwkResult* resultWindow,
                               QWidget* parent)
    : QDialog(parent),
      resultWindow_(resultWindow),
      Label1(new QLabel("Label1", this)),
      Label2(new QLabel("Label2", this)) {
    setObjectName("FormAwkSelect");
    setWindowTitle("Select Awk script");
    Label1->setObjectName("Label1");
    Label2->setObjectName("Label2");
    Label1->hide();
    Label2->hide();
}

QString TFormAwkSelect::logPath() const {
    return Label1->text();
}

void TFormAwkSelect::setLogPath(const QString& path) {
    Label1->setText(path);
}

QString TFormAwkSelect::outputPath() const {
    return Label2->text();
}
