// The calls window and its links with the message list.
#include "app/filter_bar.h"
#include "app/filter_controller.h"
#include "app/flow_link.h"
#include "app/main_window.h"
#include "calls/form_calls.h"
#include "gui/error_report.h"
#include "gui/message_filter.h"
#include "log/index/log_index.h"

void TFormLog::createCalls() {
    FormCalls = new TFormCalls([this] { return log_.get(); }, this);
    // A chosen call goes to its first message as a click in the message flow does.
    connect(FormCalls, &TFormCalls::messageChosen, this,
            [this](std::size_t message) { flowLink_->chooseFromWindow(message); });
    connect(FormCalls, &TFormCalls::messagesRequested, this, [this](const QString& query) {
        veltrace::runGuarded(this, [this, &query] { filterBar_->showQuery(query); });
    });
    connect(FormCalls, &TFormCalls::flowRequested, this, [this](const QString& query) {
        veltrace::runGuarded(this, [this, &query] {
            filterBar_->showQuery(query);
            flowLink_->show();
        });
    });
    // A filter on calls keeps the messages of the calls as they were counted when it ran: once
    // the count is whole, it is run again.
    connect(
        FormCalls, &TFormCalls::countFinished, this,
        [this] { veltrace::runGuarded(this, [this] { filter_->queryTermsChanged(); }); },
        Qt::QueuedConnection);
    connect(
        FormCalls, &TFormCalls::logUnreadable, this,
        [this] { veltrace::runGuarded(this, [this] { readFailed(); }); }, Qt::QueuedConnection);
}

void TFormLog::showCallsExecute() {
    FormCalls->show();
    FormCalls->raise();
    FormCalls->activateWindow();
}

std::optional<QString> TFormLog::callTermOfRow(int row) const {
    const veltrace::MessageNumber message(messageFilter_->messageAt(static_cast<std::size_t>(row)));
    const auto call = FormCalls->counting().callOf(log(), message);
    if (!call) {
        return std::nullopt;
    }
    return QString("call:%1").arg(*call + 1);
}
