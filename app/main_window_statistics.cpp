// The statistics window and its links with the message list.
#include <QAction>
#include <QMenu>

#include "app/main_window.h"
#include "gui/error_report.h"
#include "statistics/form_statistics.h"

void TFormLog::createStatistics(QMenu* options) {
    FormStatistics = new TFormStatistics(this);
    FormStatistics->setSource([this] { return log_.get(); }, messageFilter_);
    QAction* showStatistics = options->addAction("Statistics");
    showStatistics->setObjectName("showStatistics");
    showStatistics->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    addAction(showStatistics);
    connect(showStatistics, &QAction::triggered, this, [this] {
        FormStatistics->show();
        FormStatistics->raise();
        FormStatistics->activateWindow();
    });
    // A bar of the chart goes to its first message as a click in the message flow does.
    connect(FormStatistics, &TFormStatistics::messageChosen, this, [this](std::size_t message) {
        veltrace::runGuarded(this, [this, message] {
            runLogWork([this, message] { chooseMessageFromFlow(message); }, {});
        });
    });
    connect(
        FormStatistics, &TFormStatistics::logUnreadable, this,
        [this] { veltrace::runGuarded(this, [this] { logChangedOnDisk(true); }); },
        Qt::QueuedConnection);
}
