/*
 * Shows a modal progress window with Cancel once a load or search has run longer than the delay.
 * It turns the byte counts it is given into a share of kSteps. Before the delay nothing is shown
 * and the work simply goes on. After it, each report updates the window, lets the event loop run
 * and tells the caller whether to go on.
 */
#include "app/load_progress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressDialog>

#include "gui/caption_room.h"
#include "gui/error_report.h"

namespace {
constexpr int kSteps = 1000;
}

LoadProgress::LoadProgress(QWidget* owner, const QString& label, std::chrono::milliseconds delay)
    : owner_(owner), label_(label), delay_(delay) {
    clock_.start();
}

LoadProgress::~LoadProgress() = default;

bool LoadProgress::report(std::uint64_t bytesRead, std::uint64_t totalBytes) {
    if (!dialog_) {
        if (clock_.elapsed() < delay_.count()) {
            return true;
        }
        // The dialog is made once, on the first report after the delay, and kept for every later
        // report.
        dialog_ = std::make_unique<QProgressDialog>(label_, "Cancel", 0, kSteps, owner_);
        dialog_->setObjectName("LoadProgress");
        dialog_->setWindowTitle(QString::fromUtf8(veltrace::kApplicationTitle));
        veltrace::makeRoomForCaption(dialog_.get());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
        // The hour-glass would say that Cancel cannot be pressed.
        QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    }
    // The share is in thousandths: 250 of 1000 bytes read gives 250, and an empty file counts as
    // fully read.
    const auto share = totalBytes == 0 ? kSteps : static_cast<int>(bytesRead * kSteps / totalBytes);
    dialog_->setValue(share);
    // Processing events here keeps the windows painted and lets a click on Cancel reach the dialog
    // before it is asked.
    QCoreApplication::processEvents();
    return !dialog_->wasCanceled();
}

veltrace::SearchProgress LoadProgress::reporter() {
    return [this](std::uint64_t done, std::uint64_t total) { return report(done, total); };
}
