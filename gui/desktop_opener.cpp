#include "gui/desktop_opener.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>
#include <QWidget>

namespace veltrace {

namespace {

// The error output is kept only to its start, as a box must stay on the screen.
constexpr qint64 kShownErrorBytes = 4096;

void warnNotOpened(QWidget* parent, const QString& path, const QString& reason) {
    QMessageBox box(QMessageBox::Warning, "Cannot open", "Cannot open " + path + ".",
                    QMessageBox::Ok, parent);
    box.setObjectName("OpenFailed");
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(reason.trimmed());
    box.exec();
}

}  // namespace

void openWithDesktop(const QString& path, QWidget* parent) {
    // Owned by the application: a program still open when this one ends keeps running.
    auto* process = new QProcess(QCoreApplication::instance());
    // The error output goes to a file, not a pipe: the program the opener starts inherits it
    // and may write there long after this program has stopped listening.
    auto* errorFile = new QTemporaryFile(process);
    if (errorFile->open()) {
        process->setStandardErrorFile(errorFile->fileName());
    }
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardInputFile(QProcess::nullDevice());
    const QPointer<QWidget> owner(parent);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, owner, path](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart) {
                             return;
                         }
                         process->deleteLater();
                         warnNotOpened(owner, path,
                                       "xdg-open could not be started: " + process->errorString());
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, errorFile, owner, path](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && exitCode == 0) {
                             return;
                         }
                         errorFile->seek(0);
                         QString reason = QString::fromLocal8Bit(errorFile->read(kShownErrorBytes));
                         if (reason.trimmed().isEmpty()) {
                             reason = status == QProcess::NormalExit
                                          ? "xdg-open ended with exit status " +
                                                QString::number(exitCode) + "."
                                          : QString("xdg-open was ended by a signal.");
                         }
                         warnNotOpened(owner, path, reason);
                     });
    process->start("xdg-open", {path});
}

}  // namespace veltrace
