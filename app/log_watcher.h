#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when the open log may have changed on disk: a notice from the file system, and a look
// about once a second for file systems that send none. What changed is for the log to find.
class LogWatcher : public QObject {
    Q_OBJECT
public:
    explicit LogWatcher(QObject* parent = nullptr);

    // Watches the log at path from now on, instead of the one before.
    void watch(const QString& path);

signals:
    void mayHaveChanged();

private:
    // A file replaced by a rename drops out of the file system's watch: the new one at the path
    // is watched again.
    void watchAgainIfReplaced();

    QFileSystemWatcher notices_;
    QTimer look_;
    QString path_;
};
