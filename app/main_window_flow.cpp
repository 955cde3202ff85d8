// The message flow window and its links with the message list.
#include <QAction>
#include <QListView>

#include "app/main_window.h"
#include "flow/form_flow.h"
#include "gui/error_report.h"

void TFormLog::createFlow() {
    FormFlow = new TFormFlow(this);
    FormFlow->setLog(log_.get());
    connect(actions_.showFlow, &QAction::triggered, this,
            [this] { veltrace::runGuarded(this, [this] { showFlowExecute(); }); });
    connect(FormFlow, &TFormFlow::messageChosen, this, [this](std::size_t message) {
        veltrace::runGuarded(this, [this, message] { chooseMessageFromFlow(message); });
    });
    // Whoever selects a message, the user or the program, the chart follows; the row is the
    // message's number while the list shows every message.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (const int row = selectedRow(); row >= 0) {
            FormFlow->showMessage(static_cast<std::size_t>(row));
        }
    });
}

void TFormLog::flowLogReplaced() {
    // The chart shows every message of the new log; a list that shows fewer hands its rows to
    // FormFlow->setRows.
    FormFlow->setLog(log_.get());
}

void TFormLog::showFlowExecute() {
    FormFlow->show();
    FormFlow->raise();
    FormFlow->activateWindow();
    if (const int row = selectedRow(); row >= 0) {
        FormFlow->showMessage(static_cast<std::size_t>(row));
    }
}

void TFormLog::chooseMessageFromFlow(std::size_t message) {
    // Selected as the user's click would: the panes and the result window follow. The list
    // shows every message, so a message's row is its number.
    const QModelIndex index = ListBox1->model()->index(static_cast<int>(message), 0);
    ListBox1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollTo(index);
}
