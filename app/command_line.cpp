/*
 * Joins the arguments into one file name and turns it into an absolute path, but only when a
 * regular file of that name exists.
 */
#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>

QString commandLineFileName(const QStringList& arguments) {
    return arguments.join(u' ').trimmed();
}

QString existingCommandLineFile(const QString& name, const QString& startFolder) {
    if (name.isEmpty()) {
        return {};
    }
    const QFileInfo file(QDir(startFolder), name);
    return file.isFile() ? file.absoluteFilePath() : QString();
}
