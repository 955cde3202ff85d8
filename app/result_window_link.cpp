/*
 * Links the message list and the script result window through each message's time key.
 * messageChosen goes from a message to its result line, and selectMessageByTimeKey goes from a
 * result line back to the first message with that key. The lookup goes through messageKeys_, which
 * logReplaced and logExtended keep in step with the log.
 */
#include "app/result_window_link.h"

#include <string_view>

#include "app/log_work.h"
#include "app/message_selection.h"
#include "gui/error_report.h"
#include "log/index/log_index.h"
#include "log/row/summary_row.h"
#include "log/row/time_key.h"
#include "scripting/result_window.h"

ResultWindowLink::ResultWindowLink(QWidget* window, LogWork& work, MessageSelection& selection)
    : window_(window), work_(work), selection_(selection) {}

void ResultWindowLink::messageChosen(veltrace::MessageNumber message) {
    // With no result window set, or one that is hidden, there is no line to select.
    if (result_ == nullptr || !result_->isVisible()) {
        return;
    }
    veltrace::SummaryRow summary;
    work_.log().row(message, summary);
    // key points into summary, so it is copied into the QByteArray while summary is still alive.
    const std::string_view key = veltrace::rowTimeKey(summary);
    result_->selectLineCarryingKey(QByteArray(key.data(), static_cast<qsizetype>(key.size())));
}

void ResultWindowLink::selectMessageByTimeKey(const QByteArray& key) {
    veltrace::runGuarded(window_, [this, &key] {
        work_.runLogWork(
            [this, &key] {
                const auto message = messageKeys_.firstMessageWithKey(
                    work_.log(),
                    std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
                // No message carries this key: the selection stays as it is.
                if (!message) {
                    return;
                }
                // A result line chosen is the user's choice of a message.
                work_.stopFollowing();
                // Program as the chooser keeps this selection from starting the search back into
                // the result window.
                selection_.chooseMessage(veltrace::MessageNumber(*message),
                                         MessageSelection::Chooser::Program);
            },
            [this, key] { selectMessageByTimeKey(key); });
    });
}
