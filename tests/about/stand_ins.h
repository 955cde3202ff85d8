#pragma once

#include <QByteArray>
#include <QCollator>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>

namespace veltrace::testing {

// Stand-ins for the desktop's programs, first on PATH while the object lives. Each one records
// the arguments of every call, so a test sees exactly what the program was handed.
class StandIns {
public:
    StandIns() : savedPath_(qgetenv("PATH")) {
        QDir(root_.path()).mkpath("bin");
        QDir(root_.path()).mkpath("calls");
        qputenv("PATH", binFolder().toLocal8Bit() + ":" + savedPath_);
    }
    ~StandIns() { qputenv("PATH", savedPath_); }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // A scratch folder of the test's own, removed afterwards.
    QString folder() const { return root_.path(); }
    QString binFolder() const { return root_.path() + "/bin"; }

    // Leaves only the stand-ins on PATH, so the real programs are not found.
    void hideSystemPrograms() const { qputenv("PATH", binFolder().toLocal8Bit()); }

    // A program that records its arguments, prints output and ends with exitStatus.
    // Returns its path.
    QString addRecorder(const QString& name, int exitStatus = 0, const QString& output = {}) {
        const QString calls = root_.path() + "/calls/" + name;
        QDir().mkpath(calls);
        const QString path = binFolder() + "/" + name;
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        script.write(QString("#!/bin/sh\n"
                             "PATH=/usr/bin:/bin\n"
                             "n=$(ls '%1' | wc -l)\n"
                             "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1/.part$$'\n"
                             "mv '%1/.part$$' '%1/'$n\n"
                             "printf '%s' '%2'\n"
                             "exit %3\n")
                         .arg(calls, output, QString::number(exitStatus))
                         .toLocal8Bit());
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        return path;
    }

    // The arguments of each call of the named stand-in, in the order of the calls.
    QList<QStringList> calls(const QString& name) const {
        QDir folder(root_.path() + "/calls/" + name);
        QStringList files = folder.entryList(QDir::Files);
        QCollator numeric;
        numeric.setNumericMode(true);
        std::sort(files.begin(), files.end(), numeric);
        QList<QStringList> result;
        for (const QString& file : files) {
            QFile record(folder.filePath(file));
            record.open(QIODevice::ReadOnly);
            QStringList arguments;
            for (const QByteArray& argument : record.readAll().split('\0')) {
                arguments.append(QString::fromLocal8Bit(argument));
            }
            arguments.removeLast();  // what follows the last argument's end
            result.append(arguments);
        }
        return result;
    }

private:
    QTemporaryDir root_;
    QByteArray savedPath_;
};

}  // namespace veltrace::testing
