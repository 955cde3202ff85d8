// The statistics window and its links with the message list.
#include "app/filter_bar.h"
#include "app/flow_link.h"
#include "app/main_window.h"
#include "gui/error_report.h"
#include "statistics/form_statistics.h"

void TFormLog::createStatistics() {
    FormStatistics = new TFormStatistics(this);
    FormStatistics->setSource([this] { return log_.get(); }, messageFilter_);
    // A bar of the chart goes to its first message as a click in the message flow does.
    connect(FormStatistics, &TFormStatistics::messageChosen, this,
            [this](std::size_t message) { flowLink_->chooseFromWindow(message); });
    // A clicked count narrows the list to its messages.
    connect(FormStatistics, &TFormStatistics::filterRequested, this, [this](const QString& term) {
        veltrace::runGuarded(this, [this, &term] { filterBar_->addQueryTerm(term); });
    });
    connect(
        FormStatistics, &TFormStatistics::logUnreadable, this,
        [this] { veltrace::runGuarded(this, [this] { readFailed(); }); }, Qt::QueuedConnection);
}

void TFormLog::showStatisticsExecute() {
    FormStatistics->show();
    FormStatistics->raise();
    FormStatistics->activateWindow();
}
