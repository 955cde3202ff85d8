#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;
class TFormLog;

// The list after opening path: path first, an earlier entry of the same file dropped, at most
// kMostRecentLogs entries.
inline constexpr int kMostRecentLogs = 8;
QStringList withRecentLog(const QStringList& logs, const QString& path);

// File › Recent logs: the last logs opened, newest first, chosen with Ctrl+1 to Ctrl+8. The list
// lives in the user's settings and is written at every change. A log that is gone when it is
// chosen is reported with "File not found: " and leaves the list.
class RecentLogs : public QObject {
    Q_OBJECT
public:
    explicit RecentLogs(TFormLog& formLog);

    QStringList logs() const;

private:
    void remember(const QString& path);
    void open(const QString& path);
    void store(const QStringList& logs);
    void rebuildMenu();

    TFormLog& formLog_;
    QMenu* menu_;
};
