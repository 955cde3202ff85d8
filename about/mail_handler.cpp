#include "about/mail_handler.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "about/desktop_entry.h"
#include "about/mail_link_rules.h"

namespace veltrace {

namespace {

// A desktop that answers slower than this has no usable handler for the box to start.
constexpr int kQueryTimeoutMs = 10000;

QString defaultMailHandlerId() {
    QProcess query;
    query.start("xdg-mime", {"query", "default", "x-scheme-handler/mailto"});
    if (!query.waitForFinished(kQueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit ||
        query.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

}  // namespace

QString mailHandlerTemplate() {
    const QString id = defaultMailHandlerId();
    if (id.isEmpty()) {
        return {};
    }
    // The user's own applications folder comes first, then those of the system.
    QFile desktopFile(QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id));
    if (desktopFile.fileName().isEmpty() || !desktopFile.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromStdString(mailCommandTemplate(desktopFile.readAll().toStdString()));
}

QStringList mailLinkCommand(const QString& handlerTemplate, const QString& address) {
    const QString edited =
        QString::fromStdString(editHandlerCommand(handlerTemplate.toStdString()));
    QStringList words = QProcess::splitCommand(edited);
    if (words.isEmpty()) {
        return {};
    }
    // The link goes where the field code stood: right after the text before it, so that a
    // handler written as "--url=%u" gets "--url=mailto:..." as one word.
    const QString link = QString::fromStdString(mailLink(address.toStdString()));
    if (edited.back().isSpace()) {
        words.append(link);
    } else {
        words.back().append(link);
    }
    return words;
}

void openMailLink(const QString& address) {
    QStringList command = mailLinkCommand(mailHandlerTemplate(), address);
    if (command.isEmpty()) {
        return;
    }
    const QString program = command.takeFirst();
    QProcess::startDetached(program, command);
}

}  // namespace veltrace
