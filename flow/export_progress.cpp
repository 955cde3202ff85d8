/*
 * Shows a delayed modal progress dialog for an export on the GUI thread and turns Cancel, or the
 * owner's destruction, into a false return from report.
 */
#include "flow/export_progress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressDialog>

#include "gui/error_report.h"

namespace {

// The dialog's range is 0 to 1000, so the share done shows in tenths of a percent.
constexpr int kSteps = 1000;
// A short export is done before a window could be read.
constexpr qint64 kDelayMs = 300;

}  // namespace

ExportProgress::ExportProgress(QWidget* owner, const QString& label)
    : owner_(owner), label_(label) {
    clock_.start();
}

ExportProgress::~ExportProgress() {
    // QPointer is null when the owner already deleted the dialog, and deleting null does nothing.
    delete dialog_.data();
}

bool ExportProgress::report(std::size_t done, std::size_t total) {
    // No dialog is made once the owner is gone.
    if (!owner_) {
        cancelled_ = true;
        return false;
    }
    if (!dialog_) {
        if (clock_.elapsed() < kDelayMs) {
            return true;
        }
        dialog_ = new QProgressDialog(label_, "Cancel", 0, kSteps, owner_);
        dialog_->setObjectName("ExportProgress");
        dialog_->setWindowTitle(QString::fromUtf8(veltrace::kApplicationTitle));
        dialog_->setWindowModality(Qt::ApplicationModal);
        // clock_ already counted the delay, so the dialog shows at once.
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
        // The hour-glass would say that Cancel cannot be pressed.
        QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    }
    // 250 of 1000 steps sets 250; a total of 0 shows full.
    dialog_->setValue(total == 0 ? kSteps : static_cast<int>(done * kSteps / total));
    // Events run here may deliver Cancel or delete the owner or dialog, hence the checks that
    // follow.
    QCoreApplication::processEvents();
    cancelled_ = cancelled_ || !owner_ || !dialog_ || dialog_->wasCanceled();
    return !cancelled_;
}
