#include "app/export_controller.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <numeric>
#include <string>

#include "app/load_progress.h"
#include "app/log_work.h"
#include "app/message_selection.h"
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
    const qsizetype dot = filter.lastIndexOf("*.");
    return dot < 0 ? QString() : filter.mid(dot + 2).chopped(1);
}

}  // namespace

ExportController::ExportController(QWidget* window, LogWork& work, MessageSelection& selection)
    : window_(window),
      work_(work),
      selection_(selection),
      saveDialog_(makeSaveDialog(window, "SaveDialog1", "Save as",
                                 {"K1205 logs (*.log)", "All files (*)"})),
      exportDialog_(
          makeSaveDialog(window, "ExportDialog1", "Export rows", {kCsvFilter, kFixedFilter})) {
    saveDialog_->setDefaultSuffix("log");
    exportDialog_->setDefaultSuffix(suffixOf(kCsvFilter));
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
    writeShown(path, QString("Saving %1 ...").arg(QFileInfo(path).fileName()),
               [](const veltrace::LogIndex& log, std::span<const std::uint32_t> messages,
                  const veltrace::ByteSink& sink, const veltrace::SearchProgress& progress) {
                   veltrace::writeLogSubset(log, messages, sink, progress);
               });
}

void ExportController::exportRows() {
    const QString path = chooseFile(exportDialog_);
    if (path.isEmpty()) {
        return;
    }
    const bool csv = exportDialog_->selectedNameFilter() == kCsvFilter;
    writeShown(path, QString("Exporting the rows to %1 ...").arg(QFileInfo(path).fileName()),
               csv ? Writer(veltrace::writeRowsCsv) : Writer(veltrace::writeFixedRows));
}

QString ExportController::chooseFile(QFileDialog* dialog) {
    dialog->setDirectory(
        veltrace::saveStartFolder(lastFolder_, veltrace::fromFilePath(work_.log().path())));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    const QString path = dialog->selectedFiles().first();
    lastFolder_ = QFileInfo(path).absolutePath();
    return path;
}

void ExportController::writeShown(const QString& path, const QString& label, const Writer& write) {
    work_.runLogWork(
        [&] {
            const std::vector<std::uint32_t> messages = shownMessages();
            LoadProgress progress(window_, label, work_.progressDelay());
            const veltrace::SearchProgress report = progress.reporter();
            try {
                veltrace::writeExportFile(veltrace::toFilePath(path), work_.log(),
                                          [&](const veltrace::ByteSink& sink) {
                                              write(work_.log(), messages, sink, report);
                                          });
            } catch (const veltrace::SearchCancelled&) {
                // Nothing was put in place of the file.
            }
        },
        [this, path, label, write] { writeShown(path, label, write); });
}

void ExportController::copyMessage() {
    const auto message = selection_.shownMessage();
    if (!message) {
        return;
    }
    work_.runLogWork(
        [&] {
            const veltrace::LogIndex& log = work_.log();
            const veltrace::ByteOffset begin = log.markerOffset(*message);
            std::string lines(log.messageEnd(*message) - begin, '\0');
            log.readRange(begin, lines.data(), lines.size());
            log.checkUnchanged();
            QGuiApplication::clipboard()->setText(veltrace::fromLatin1(lines));
        },
        {});
}

void ExportController::copyShownRows() {
    const std::size_t count = work_.messageFilter().count();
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
    work_.runLogWork(
        [&] {
            const std::vector<std::uint32_t> messages = shownMessages();
            LoadProgress progress(window_, "Copying the rows ...", work_.progressDelay());
            std::string rows;
            try {
                veltrace::writeFixedRows(
                    work_.log(), messages, [&rows](std::string_view bytes) { rows += bytes; },
                    progress.reporter());
            } catch (const veltrace::SearchCancelled&) {
                return;
            }
            QGuiApplication::clipboard()->setText(veltrace::fromLatin1(rows));
        },
        [this] { copyShownRows(); });
}

std::vector<std::uint32_t> ExportController::shownMessages() const {
    const MessageFilter& filter = work_.messageFilter();
    std::vector<std::uint32_t> messages(filter.count());
    if (filter.active()) {
        for (std::size_t row = 0; row < messages.size(); ++row) {
            messages[row] = static_cast<std::uint32_t>(filter.messageAt(row));
        }
    } else {
        std::iota(messages.begin(), messages.end(), 0U);
    }
    return messages;
}
