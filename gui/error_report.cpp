/*
 * Shows a modal critical box, captioned with the application title, with the text that reportText
 * makes of the error, and waits until it is closed.
 */
#include "gui/error_report.h"

#include <QMessageBox>

namespace veltrace {

void reportError(QWidget* parent, const QString& errorText) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                    QString::fromStdString(reportText(errorText.toStdString())), QMessageBox::Ok,
                    parent);
    box.setObjectName("ErrorReport");
    box.exec();
}

}  // namespace veltrace
