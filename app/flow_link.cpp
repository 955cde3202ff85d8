/*
 * Connects the message flow chart to the open log and the message list. The chart gets its rows
 * through a FilteredFlowRows over the list's filter. Its layer 3 messages are read by a callback
 * that runs as log work behind a progress window. Messages chosen in the chart come back through
 * chooseFromWindow into the shared selection, and each change of the list's selection moves the
 * chart to the selected message. Because the link is a child of the chart, the two are destroyed
 * together.
 */
#include "app/flow_link.h"

#include <QItemSelectionModel>

#include "app/filtered_flow_rows.h"
#include "app/load_progress.h"
#include "app/log_work.h"
#include "app/message_selection.h"
#include "flow/form_flow.h"
#include "gui/error_report.h"

FlowLink::FlowLink(QWidget* window, TFormFlow* flow, LogWork& work, MessageSelection& selection,
                   QItemSelectionModel* listSelection)
    : QObject(flow), window_(window), flow_(flow), work_(work), selection_(selection) {
    flow_->setLog(&work_.log());
    // The row source is parented to the link, so it is destroyed along with it.
    flow_->setRows(&work_.log(), new FilteredFlowRows(&work_.messageFilter(), this));
    connect(flow_, &TFormFlow::messageChosen, this, &FlowLink::chooseFromWindow);
    flow_->setLayer3Reader([this](const veltrace::FlowRowSource& rows) {
        using Outcome = TFormFlow::Layer3Read::Outcome;
        TFormFlow::Layer3Read read;
        const bool ran = work_.runLogWork(
            [&] {
                LoadProgress progress(flow_, "Reading the layer 3 messages ...",
                                      work_.progressDelay());
                auto messages = veltrace::layer3Messages(work_.log(), rows, progress.reporter());
                // An empty optional from layer3Messages means the progress reporter was cancelled.
                read.outcome = messages ? Outcome::Read : Outcome::Cancelled;
                read.messages = std::move(messages).value_or(std::vector<std::size_t>{});
            },
            {});
        // runLogWork returning false means the work did not run, which the chart learns as
        // LogChanged instead of Read or Cancelled.
        if (!ran) {
            read.outcome = Outcome::LogChanged;
        }
        return read;
    });
    // The chart could not read the log: the file is looked at as a failed read of the list's.
    connect(
        flow_, &TFormFlow::logUnreadable, this,
        [this] { veltrace::runGuarded(window_, [this] { work_.readFailed(); }); },
        Qt::QueuedConnection);
    // Whoever selects a message, the user or the program, the chart follows.
    connect(listSelection, &QItemSelectionModel::selectionChanged, this, [this] {
        // An empty selection leaves the chart where it is.
        if (const auto message = selection_.selectedMessage()) {
            flow_->showMessage(message->value);
        }
    });
}

void FlowLink::logReplaced() {
    flow_->setLog(&work_.log());
}

void FlowLink::show() {
    flow_->show();
    flow_->raise();
    flow_->activateWindow();
    if (const auto message = selection_.selectedMessage()) {
        flow_->showMessage(message->value);
    }
}

void FlowLink::chooseFromChart(veltrace::MessageNumber message) {
    // Following is stopped first, so that the next growth of the log does not move the selection
    // to the end again.
    work_.stopFollowing();
    selection_.chooseMessage(message, MessageSelection::Chooser::User);
}

void FlowLink::chooseFromWindow(std::size_t message) {
    // A failure of the choice is reported to the main window by runGuarded.
    veltrace::runGuarded(window_, [this, message] {
        work_.runLogWork([this, message] { chooseFromChart(veltrace::MessageNumber(message)); },
                         {});
    });
}
