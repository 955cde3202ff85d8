/*
 * Keeps the Recent logs submenu of the main window in step with a list stored in QSettings under
 * one key. The constructor builds a fixed set of numbered items once and connects the window's
 * logOpened signal to remember. Every change goes through store, which writes the settings and
 * then calls rebuildMenu to refill the items from what was written. Choosing an item opens its
 * file through the main window; if the file is gone, the item is dropped from the list and the
 * user is told.
 */
#include "app/recent_logs.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>

#include "app/main_window.h"
#include "gui/error_report.h"

namespace {

constexpr char kKey[] = "recentLogs";

}  // namespace

// Puts path first, then copies the older entries in order, skipping any exact match of path and
// stopping at kMostRecentLogs. For example, ["b","a","c"] with "a" gives ["a","b","c"], and nine
// older entries without path keep only their first seven.
QStringList withRecentLog(const QStringList& logs, const QString& path) {
    QStringList result{path};
    for (const QString& log : logs) {
        if (log != path && result.size() < kMostRecentLogs) {
            result << log;
        }
    }
    return result;
}

RecentLogs::RecentLogs(TFormLog& formLog)
    : QObject(&formLog), formLog_(formLog), menu_(new QMenu("Recent &logs", &formLog)) {
    menu_->setObjectName("mnuRecentLogs");
    menu_->menuAction()->setObjectName("mnuRecentLogs");
    // Below the commands that open and save, above Send.
    if (auto* file = formLog.findChild<QMenu*>("File1")) {
        // If no N1 action is found, the null position puts the submenu at the end of File.
        file->insertMenu(formLog.findChild<QAction*>("N1"), menu_);
    }
    // The items stay while the program runs, since choosing one changes the list.
    for (int i = 0; i < kMostRecentLogs; ++i) {
        QAction* item = menu_->addAction(QString());
        item->setObjectName(QString("RecentLog%1").arg(i + 1));
        // Key_1 + i gives Ctrl+1 for the first item up to Ctrl+8 for the eighth.
        item->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)));
        connect(item, &QAction::triggered, this, [this, item] {
            // The path is read when the item is triggered, so it is whatever rebuildMenu last
            // stored there, not a value fixed at construction.
            const QString path = item->data().toString();
            open(path);
        });
    }
    connect(&formLog, &TFormLog::logOpened, this, &RecentLogs::remember);
    rebuildMenu();
}

QStringList RecentLogs::logs() const {
    // An absent key gives an empty list, and a longer stored list, such as a hand-edited one, is
    // cut to the limit.
    return QSettings().value(kKey).toStringList().mid(0, kMostRecentLogs);
}

void RecentLogs::remember(const QString& path) {
    // The absolute path makes a relative and an absolute name of the same file equal the stored
    // entry, so withRecentLog drops the older copy.
    store(withRecentLog(logs(), QFileInfo(path).absoluteFilePath()));
}

void RecentLogs::open(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        QStringList remaining = logs();
        // Removal compares exact strings, which matches because the item's data holds the stored
        // entry itself.
        remaining.removeAll(path);
        store(remaining);
        QMessageBox notFound(QMessageBox::NoIcon, QString::fromUtf8(veltrace::kApplicationTitle),
                             "File not found: " + path, QMessageBox::Ok, &formLog_);
        notFound.setObjectName("FileNotFound");
        notFound.exec();
        return;
    }
    veltrace::runGuarded(&formLog_, [this, &path] { formLog_.OpenFile(path); });
}

void RecentLogs::store(const QStringList& logs) {
    QSettings().setValue(kKey, logs);
    rebuildMenu();
}

void RecentLogs::rebuildMenu() {
    const QStringList entries = logs();
    const QList<QAction*> items = menu_->actions();
    for (int i = 0; i < items.size(); ++i) {
        // value(i) gives an empty string past the end of the list, so surplus items get empty text
        // and data.
        const QString path = entries.value(i);
        QString caption = path;
        // Doubling '&' shows a path's ampersand as itself; the leading "&%1" makes the item's
        // digit its mnemonic.
        caption.replace('&', "&&");
        items[i]->setText(QString("&%1 %2").arg(i + 1).arg(caption));
        items[i]->setData(path);
        items[i]->setStatusTip(path);
        items[i]->setVisible(i < entries.size());
        // A hidden item keeps its shortcut: without a log behind it, it must not answer.
        items[i]->setEnabled(i < entries.size());
    }
    // With no stored logs the whole submenu is greyed out.
    menu_->setEnabled(!entries.isEmpty());
}
