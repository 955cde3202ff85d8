/*
 * Runs saves, exports and copies as ShownWrite values through writeShown, which takes the shown
 * message numbers, writes them with a progress window inside LogWork::runLogWork and reports the
 * result in the status bar. Clipboard text is gathered in memory and set only after the whole
 * write returned; files go through writeExportFile. When runLogWork calls the retry callback, the
 * same ShownWrite runs again as a queued call with afterChange set, which first waits for the file
 * to be still and throws for a log read while it grew or was rewritten. The dialogs are made once
 * and reused.
 */
#include "app/export_controller.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <numeric>
#include <string>

#include "app/load_progress.h"
#include "app/log_work.h"
#include "app/message_selection.h"
#include "app/still_file.h"
#include "gui/error_report.h"
#include "gui/latin1.h"
#include "gui/message_filter.h"
#include "gui/save_folder.h"
#include "log/export/log_subset.h"
#include "log/export/row_export.h"
#include "log/index/log_index.h"

namespace {

const QString kCsvFilter = "CSV (*.csv)";
const QString kFixedFilter = "Fixed-width rows (*.txt)";

QFileDialog* makeSaveDialog(QWidget* window, const char* name, const QString& caption,
                            const QStringList& filters) {
    auto* dialog = new QFileDialog(window, caption);
    dialog->setObjectName(name);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    return dialog;
}

// The suffix a name filter such as "CSV (*.csv)" gives a file named without one.
QString suffixOf(const QString& filter) {
    // For "CSV (*.csv)" the last "*." is at 5, mid(7) is "csv)" and chopped(1) drops the
    // parenthesis, giving "csv"; "All files (*)" has no "*." and gives an empty suffix.
    const qsizetype dot = filter.lastIndexOf("*.");
    return dot < 0 ? QString() : filter.mid(dot + 2).chopped(1);
}

const QString kChangedWhileWritten = "The log changed on disk while it was written; ";

QString countOf(std::size_t count, const QString& items) {
    // chopped(1) makes the singular: 1 and "rows" give "1 row", 3 give "3 rows".
    return QString("%1 %2").arg(count).arg(count == 1 ? items.chopped(1) : items);
}

}  // namespace

ExportController::ExportController(QWidget* window, LogWork& work, MessageSelection& selection,
                                   QStatusBar* statusBar)
    : window_(window),
      work_(work),
      selection_(selection),
      statusBar_(statusBar),
      saveDialog_(makeSaveDialog(window, "SaveDialog1", "Save as",
                                 {"K1205 logs (*.log)", "All files (*)"})),
      exportDialog_(
          makeSaveDialog(window, "ExportDialog1", "Export rows", {kCsvFilter, kFixedFilter})) {
    saveDialog_->setDefaultSuffix("log");
    exportDialog_->setDefaultSuffix(suffixOf(kCsvFilter));
    // Switching the file type in the dialog switches the suffix added to a bare name, to "txt" for
    // fixed-width rows.
    QObject::connect(exportDialog_, &QFileDialog::filterSelected, exportDialog_,
                     [dialog = exportDialog_](const QString& filter) {
                         dialog->setDefaultSuffix(suffixOf(filter));
                     });
}

void ExportController::saveAs() {
    const QString path = chooseFile(saveDialog_);
    if (path.isEmpty()) {
        return;
    }
    writeShown({.path = path,
                .progressLabel = QString("Saving %1 ...").arg(QFileInfo(path).fileName()),
                .write =
                    [](const veltrace::LogIndex& log, std::span<const std::uint32_t> messages,
                       const veltrace::ByteSink& sink, const veltrace::SearchProgress& progress) {
                        veltrace::writeLogSubset(log, messages, sink, progress);
                    },
                .items = "messages",
                .done = "saved"},
               false);
}

void ExportController::exportRows() {
    const QString path = chooseFile(exportDialog_);
    if (path.isEmpty()) {
        return;
    }
    // The kind follows the filter text the dialog reports; anything but the CSV filter writes
    // fixed-width rows.
    const bool csv = exportDialog_->selectedNameFilter() == kCsvFilter;
    writeShown(
        {.path = path,
         .progressLabel = QString("Exporting the rows to %1 ...").arg(QFileInfo(path).fileName()),
         .write = csv ? rowWriter(veltrace::writeRowsCsv) : rowWriter(veltrace::writeFixedRows),
         .items = "rows",
         .done = "exported"},
        false);
}

QString ExportController::chooseFile(QFileDialog* dialog) {
    // The dialog opens in the folder saveStartFolder picks from the last folder saved into and the
    // open log's path.
    dialog->setDirectory(
        veltrace::saveStartFolder(lastFolder_, veltrace::fromFilePath(work_.log().path())));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    const QString path = dialog->selectedFiles().first();
    lastFolder_ = QFileInfo(path).absolutePath();
    return path;
}

void ExportController::writeShown(const ShownWrite& write, bool afterChange) {
    // Made before the work runs, so the not-still branch and the FileChanged branch report the
    // same text, such as "... nothing was exported to out.csv".
    const QString nothingDone =
        kChangedWhileWritten + QString("nothing was %1 to %2").arg(write.done, targetName(write));
    work_.runLogWork(
        [&] {
            if (afterChange) {
                LoadProgress waiting(window_, "Waiting for the log to stop changing ...",
                                     work_.progressDelay());
                // A file that does not become still ends the retry with that message and writes
                // nothing.
                if (!waitUntilFileIsStill(work_.log().path(), waiting)) {
                    statusBar_->showMessage(nothingDone);
                    return;
                }
                // The log may have been read again while another program was still writing it.
                const veltrace::LogIndex::FileChange change = work_.log().fileChange();
                if (change == veltrace::LogIndex::FileChange::Grown ||
                    change == veltrace::LogIndex::FileChange::Rewritten) {
                    throw veltrace::FileChanged("The log was read while it was being written");
                }
            }
            // Taken once, before the progress window, so the written messages and the count in the
            // status message agree.
            const std::vector<std::uint32_t> messages = shownMessages();
            LoadProgress progress(window_, write.progressLabel, work_.progressDelay());
            try {
                writeAndKeep(write, messages, progress.reporter());
            } catch (const veltrace::SearchCancelled&) {
                return;  // the target is as it was
            } catch (const veltrace::FileChanged&) {
                statusBar_->showMessage(nothingDone);
                // The status message is set first, then the exception leaves the work unchanged.
                throw;
            }
            // Only a retry names the version, by the file's modification time as HH:mm:ss.
            const QString version =
                afterChange ? QString(" of the log as last changed at %1")
                                  .arg(QFileInfo(veltrace::fromFilePath(work_.log().path()))
                                           .lastModified()
                                           .toString("HH:mm:ss"))
                            : QString();
            // A first export of 3 rows reads "3 rows exported to out.csv"; its retry reads "The
            // log changed on disk while it was written; 3 rows of the log as last changed at
            // <time> exported to out.csv".
            statusBar_->showMessage((afterChange ? kChangedWhileWritten : QString()) +
                                    countOf(messages.size(), write.items) + version + ' ' +
                                    write.done + " to " + targetName(write));
        },
        [this, write] {
            // Once the window has told that the log was read again, so that what this write
            // tells is what stays in the status bar.
            QMetaObject::invokeMethod(
                window_,
                [this, write] {
                    // write here is the lambda's own copy, captured by value in both lambdas, so
                    // the queued call does not depend on the ShownWrite that writeShown was given.
                    veltrace::runGuarded(window_, [this, &write] { writeShown(write, true); });
                },
                Qt::QueuedConnection);
        });
}

void ExportController::writeAndKeep(const ShownWrite& write,
                                    const std::vector<std::uint32_t>& messages,
                                    const veltrace::SearchProgress& progress) {
    const veltrace::LogIndex& log = work_.log();
    // An empty path means the clipboard: bytes are collected in a string and set as Latin-1 text
    // only after write returned, so a failing write leaves the clipboard as it was.
    if (write.path.isEmpty()) {
        std::string bytes;
        write.write(
            log, messages, [&bytes](std::string_view some) { bytes += some; }, progress);
        QGuiApplication::clipboard()->setText(veltrace::fromLatin1(bytes));
        return;
    }
    veltrace::writeExportFile(
        veltrace::toFilePath(write.path), log,
        [&](const veltrace::ByteSink& sink) { write.write(log, messages, sink, progress); });
}

QString ExportController::targetName(const ShownWrite& write) {
    return write.path.isEmpty() ? QString("the clipboard") : QFileInfo(write.path).fileName();
}

void ExportController::copyMessage() {
    const auto message = selection_.shownMessage();
    if (!message) {
        return;
    }
    work_.runLogWork(
        [&] {
            const veltrace::LogIndex& log = work_.log();
            // The copy spans from the message's marker to its end, read into a zero-filled string
            // of exactly that length.
            const veltrace::ByteOffset begin = log.markerOffset(*message);
            std::string lines(log.messageEnd(*message) - begin, '\0');
            log.readRange(begin, lines.data(), lines.size());
            // setText follows checkUnchanged, so the clipboard changes only once that check has
            // returned.
            log.checkUnchanged();
            QGuiApplication::clipboard()->setText(veltrace::fromLatin1(lines));
        },
        {});
}

void ExportController::copyShownRows() {
    const std::size_t count = work_.messageFilter().count();
    // Above 100,000 rows, such as 100,001, a question comes first, with No as default so Enter
    // declines.
    if (count > kCopyRowsWithoutAsking) {
        QMessageBox box(QMessageBox::Question, veltrace::kApplicationTitle,
                        QString("Copy %1 rows?").arg(count), QMessageBox::Yes | QMessageBox::No,
                        window_);
        box.setObjectName("CopyShownRowsLarge");
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            return;
        }
    }
    writeShown({.path = {},
                .progressLabel = "Copying the rows ...",
                .write = rowWriter(veltrace::writeFixedRows),
                .items = "rows",
                .done = "copied"},
               false);
}

// Capturing this rather than the column lets a later setExtraColumn reach writers made earlier;
// the controller must outlive the Writer.
ExportController::Writer ExportController::rowWriter(RowWriter* write) const {
    return [this, write](const veltrace::LogIndex& log, std::span<const std::uint32_t> messages,
                         const veltrace::ByteSink& sink, const veltrace::SearchProgress& progress) {
        // Asked at each write: the column counts from the row before, from the first row on.
        write(log, messages, sink, progress,
              extraColumn_ ? extraColumn_() : veltrace::ExtraRowColumn{});
    };
}

std::vector<std::uint32_t> ExportController::shownMessages() const {
    const MessageFilter& filter = work_.messageFilter();
    std::vector<std::uint32_t> messages(filter.count());
    // With an active filter each row maps through messageAt; otherwise row and message numbers
    // coincide, so a count of 4 gives 0, 1, 2, 3.
    if (filter.active()) {
        for (std::size_t row = 0; row < messages.size(); ++row) {
            messages[row] = static_cast<std::uint32_t>(filter.messageAt(row));
        }
    } else {
        std::iota(messages.begin(), messages.end(), 0U);
    }
    return messages;
}
