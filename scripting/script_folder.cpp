#include "scripting/script_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>

#include "common/error.h"
#include "gui/latin1.h"
#include "scripting/script_rules.h"

namespace {

QString besideProgram(const QString& programFolder) {
    return programFolder + "awk/";
}

bool usesFolderBesideProgram(const QString& programFolder) {
    const QFileInfo beside(besideProgram(programFolder));
    return beside.isDir() && beside.isWritable();
}

// A user's own data folder needs a home to stand in: without an absolute HOME or XDG_DATA_HOME
// (a service started without a login, say) there is none, and nothing is made on its behalf.
bool hasUserDataHome() {
    return QDir::isAbsolutePath(qEnvironmentVariable("XDG_DATA_HOME")) ||
           QDir::isAbsolutePath(qEnvironmentVariable("HOME"));
}

void makeFolder(const QString& folder) {
    errno = 0;
    if (!QDir().mkpath(folder)) {
        const int reason = errno != 0 ? errno : EIO;
        throw veltrace::Error(
            veltrace::folderErrorText(veltrace::toFilePath(QDir::cleanPath(folder)), reason));
    }
}

}  // namespace

QString scriptFolder(const QString& programFolder) {
    if (usesFolderBesideProgram(programFolder)) {
        return besideProgram(programFolder);
    }
    if (!hasUserDataHome()) {
        return {};
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/veltrace/awk/";
}

QString readyScriptFolder(const QString& programFolder) {
    return QDir::cleanPath(programFolder + "../share/veltrace/awk") + "/";
}

void prepareScriptFolder(const QString& programFolder) {
    if (usesFolderBesideProgram(programFolder)) {
        return;
    }
    const QString target = scriptFolder(programFolder);
    if (target.isEmpty()) {
        return;
    }
    makeFolder(target);
    const QString ready = readyScriptFolder(programFolder);
    QDirIterator files(ready, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString copy = target + source.mid(ready.size());
        if (QFileInfo::exists(copy)) {
            continue;
        }
        makeFolder(QFileInfo(copy).path());
        if (!QFile::copy(source, copy)) {
            throw veltrace::Error(veltrace::fileCreateErrorText(veltrace::toFilePath(copy)));
        }
        // The copy is the user's own, to edit, whatever the installed file allowed.
        QFile(copy).setPermissions(QFile(copy).permissions() | QFile::WriteOwner);
    }
}
