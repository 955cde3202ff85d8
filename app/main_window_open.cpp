// Opening a log: from the command line, the Open command and a drop.
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include "app/command_line.h"
#include "app/filter_controller.h"
#include "app/find_controller.h"
#include "app/flow_link.h"
#include "app/load_progress.h"
#include "app/log_watcher.h"
#include "app/log_work_guard.h"
#include "app/main_window.h"
#include "app/message_list_model.h"
#include "app/result_window_link.h"
#include "calls/form_calls.h"
#include "common/text_ops.h"
#include "gui/busy_cursor.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"
#include "scripting/result_window.h"
#include "scripting/script_dialog.h"

namespace {

QString fileNamePart(const QString& path) {
    return veltrace::fromFilePath(veltrace::fileNamePart(veltrace::toFilePath(path)));
}

QString firstDroppedFile(const QMimeData* drop) {
    if (drop == nullptr || !drop->hasUrls() || drop->urls().isEmpty()) {
        return {};
    }
    return drop->urls().first().toLocalFile();
}

}  // namespace

void TFormLog::createOpenDialog() {
    OpenDialog = new QFileDialog(this, "Open");
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    // "*.*" stands for every file: here a name needs no dot to be listed.
    OpenDialog->setNameFilter("Alle Dateien(*.*) (*)");
    OpenDialog->setOption(QFileDialog::HideNameFilterDetails);
    // Enter on a typed path closes the dialog while the name completion may still be open; left
    // open, it would take the next key.
    connect(OpenDialog, &QDialog::finished, this, [this] {
        for (const QCompleter* completer : OpenDialog->findChildren<QCompleter*>()) {
            if (completer->popup() != nullptr) {
                completer->popup()->hide();
            }
        }
    });
}

void TFormLog::setCommandLine(const QStringList& arguments, const QString& startFolder) {
    hasCommandLine_ = !arguments.isEmpty();
    commandLineName_ = commandLineFileName(arguments);
    startFolder_ = startFolder;
}

void TFormLog::FormShow() {
    setAcceptDrops(true);
    if (hasCommandLine_) {
        // Opened once the window is on the screen, so that a long load shows its progress
        // over it and a missing file is reported in front of it.
        QMetaObject::invokeMethod(
            this, [this] { veltrace::runGuarded(this, [this] { openCommandLineFile(); }); },
            Qt::QueuedConnection);
    }
}

void TFormLog::openCommandLineFile() {
    const QString path = existingCommandLineFile(commandLineName_, startFolder_);
    if (path.isEmpty()) {
        QMessageBox notFound(QMessageBox::NoIcon, QString::fromUtf8(veltrace::kApplicationTitle),
                             "File not found: " + commandLineName_, QMessageBox::Ok);
        notFound.setObjectName("FileNotFound");
        notFound.exec();
        return;
    }
    OpenDialog->selectFile(path);
    OpenFile(path);
}

void TFormLog::dragEnterEvent(QDragEnterEvent* event) {
    if (!firstDroppedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void TFormLog::dropEvent(QDropEvent* event) {
    const QString path = firstDroppedFile(event->mimeData());
    event->acceptProposedAction();
    // The file manager waits for the drop to end: the file is opened after it.
    QMetaObject::invokeMethod(
        this, [this, path] { veltrace::runGuarded(this, [this, path] { WMDropFiles(path); }); },
        Qt::QueuedConnection);
}

void TFormLog::WMDropFiles(const QString& firstPath) {
    if (firstPath.isEmpty()) {
        return;
    }
    OpenFile(firstPath);
    raise();
    activateWindow();
}

void TFormLog::FileOpen1Execute() {
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) {
        return;
    }
    const QString path = OpenDialog->selectedFiles().first();
    OpenDialog->selectFile(path);
    OpenFile(path);
}

void TFormLog::OpenFile(const QString& path) {
    // The running work reads the open log: the other one is opened once it ends.
    if (workGuard_->openLater(path)) {
        return;
    }
    const bool loaded = loadLog(path, false);
    workGuard_->lookAtWaiting();
    if (!loaded) {
        return;
    }
    // Another log is the user's choice: the end of the one before is no longer followed.
    stopFollowing();
    emit logOpened(path);
    if (log().messageCount() > 0) {
        selectRowByProgram(veltrace::ListRow(0));
        ListBox1Click();
        emit firstMessageShown();
    }
}

bool TFormLog::loadLog(const QString& path, bool reload) {
    const LogWorkGuard::Loading loading(*workGuard_);
    veltrace::BusyCursor busy;
    LoadProgress progress(this, QString("Loading %1 ...").arg(fileNamePart(path)), progressDelay_);
    std::unique_ptr<veltrace::LogIndex> loaded;
    try {
        loaded = std::make_unique<veltrace::LogIndex>(veltrace::LogIndex::load(
            veltrace::toFilePath(path), [&progress](std::uint64_t read, std::uint64_t total) {
                return progress.report(read, total);
            }));
    } catch (const veltrace::LoadCancelled&) {
        return false;
    }
    if (!reload) {
        if (FormAwkSelect != nullptr) {
            FormAwkSelect->setLogPath(path);
        }
        if (FormAwkResult != nullptr) {
            FormAwkResult->hide();
        }
        ListBox1->setFocus();
    }
    {
        const QScopedValueRollback byProgram(selectingByProgram_, true);
        listModel_->setLog(loaded.get());
        messageFilter_->reset(loaded->messageCount());
    }
    log_ = std::move(loaded);
    flowLink_->logReplaced();
    FormCalls->logReplaced();
    marksLogReplaced();
    logWatcher_->watch(path);
    resultLink_->logReplaced();
    find_->logRead();
    shownMessage_.reset();
    declinedReload_.reset();
    goneReported_ = false;
    if (!reload) {
        filter_->logReplaced();
        logReplaced();
        setWindowTitle(QString::fromUtf8(veltrace::kApplicationTitle) + " - " + fileNamePart(path));
    }
    RichEdit1->clear();
    RichEdit2->clear();
    RichEdit3->clear();
    return true;
}
