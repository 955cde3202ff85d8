#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A stand-in for xdg-open, first on PATH while it lives, that records every call's arguments.
class RecordingOpener {
public:
    RecordingOpener() : savedPath_(qgetenv("PATH")) {
        const QString script = folder_.filePath("xdg-open");
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\nfor argument; do printf '%s\\n' \"$argument\"; done >> '" +
                   recordPath().toLocal8Bit() + "'\nprintf '%s\\n' '--' >> '" +
                   recordPath().toLocal8Bit() + "'\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", folder_.path().toLocal8Bit() + ":" + savedPath_);
    }
    ~RecordingOpener() { qputenv("PATH", savedPath_); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    // Every call's arguments, one call after the other, each call ended by "--".
    QStringList calls() const {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromLocal8Bit(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QString recordPath() const { return folder_.filePath("calls.txt"); }

    QTemporaryDir folder_;
    QByteArray savedPath_;
};
