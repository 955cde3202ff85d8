/*
 * Turns file-system notices and a once-a-second timer into one mayHaveChanged signal for the
 * watched path. When a replaced file has dropped out of the watch, the path is watched again.
 */
#include "app/log_watcher.h"

#include <QFileInfo>

namespace {
constexpr int kLookInterval = 1000;
}

LogWatcher::LogWatcher(QObject* parent) : QObject(parent) {
    connect(&notices_, &QFileSystemWatcher::fileChanged, this, [this] {
        watchAgainIfReplaced();
        emit mayHaveChanged();
    });
    look_.setInterval(kLookInterval);
    connect(&look_, &QTimer::timeout, this, [this] {
        watchAgainIfReplaced();
        emit mayHaveChanged();
    });
}

void LogWatcher::watchAgainIfReplaced() {
    if (!path_.isEmpty() && !notices_.files().contains(path_) && QFileInfo::exists(path_)) {
        notices_.addPath(path_);
    }
}

void LogWatcher::watch(const QString& path) {
    // Only one path is watched at a time; an empty path stops the timer and watches nothing.
    if (!notices_.files().isEmpty()) {
        notices_.removePaths(notices_.files());
    }
    path_ = path;
    if (!path.isEmpty()) {
        notices_.addPath(path);
        look_.start();
    } else {
        look_.stop();
    }
}
