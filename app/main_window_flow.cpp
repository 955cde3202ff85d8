// The message flow window and its links with the message list.
#include <QAction>
#include <QListView>

#include "app/filtered_flow_rows.h"
#include "app/main_window.h"
#include "flow/form_flow.h"
#include "gui/error_report.h"

void TFormLog::createFlow() {
    FormFlow = new TFormFlow(this);
    FormFlow->setLog(log_.get());
    FormFlow->setRows(log_.get(), new FilteredFlowRows(messageFilter_, this));
    connect(FormFlow, &TFormFlow::messageChosen, this, [this](std::size_t message) {
        veltrace::runGuarded(this, [this, message] {
            runLogWork([this, message] { chooseMessageFromFlow(veltrace::MessageNumber(message)); },
                       {});
        });
    });
    // The chart could not read the log: the file is looked at as a failed read of the list's.
    connect(
        FormFlow, &TFormFlow::logUnreadable, this,
        [this] { veltrace::runGuarded(this, [this] { logChangedOnDisk(true); }); },
        Qt::QueuedConnection);
    // Whoever selects a message, the user or the program, the chart follows.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const auto message = selectedMessage()) {
            FormFlow->showMessage(message->value);
        }
    });
}

void TFormLog::flowLogReplaced() {
    // The chart shows the list's rows of the new log.
    FormFlow->setLog(log_.get());
}

void TFormLog::showFlowExecute() {
    FormFlow->show();
    FormFlow->raise();
    FormFlow->activateWindow();
    if (const auto message = selectedMessage()) {
        FormFlow->showMessage(message->value);
    }
}

void TFormLog::chooseMessageFromFlow(veltrace::MessageNumber message) {
    // Selected as the user's click would: the panes and the result window follow, and the end
    // of the log is no longer followed.
    stopFollowing();
    chooseMessage(message, Chooser::User);
}
