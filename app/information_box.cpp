/*
 * Shows a modal information box with one Ok button under the program's title and blocks until the
 * user closes it.
 */
#include "app/information_box.h"

#include <QMessageBox>

#include "gui/error_report.h"

void showInformation(QWidget* owner, const char* name, const QString& text) {
    QMessageBox box(QMessageBox::Information, QString::fromUtf8(veltrace::kApplicationTitle), text,
                    QMessageBox::Ok, owner);
    box.setObjectName(name);
    box.exec();
}
