#include "app/mail_client.h"

#include <QProcess>
#include <QStandardPaths>

bool MailClient::send(const QString& body) {
    if (!program_) {
        program_ = QStandardPaths::findExecutable("xdg-email");
    }
    if (program_->isEmpty()) {
        return false;
    }
    // xdg-email refuses an empty --body; without one it opens an empty mail.
    const QStringList arguments = body.isEmpty() ? QStringList() : QStringList{"--body", body};
    QProcess client;
    client.start(*program_, arguments);
    if (!client.waitForFinished(-1)) {
        return false;
    }
    return client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}
