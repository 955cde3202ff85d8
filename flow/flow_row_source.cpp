/*
 * Maps chart rows to message numbers, either for the whole log or for a sorted subset, and finds
 * which messages of a source name a 3.Protocol. Each setter replaces the rows first and then calls
 * notifyChanged, so the listening chart sees the new rows.
 */
#include "flow/flow_row_source.h"

#include <algorithm>

#include "flow/flow_message.h"
#include "log/index/log_index.h"

namespace veltrace {

void AllMessagesSource::setLog(const LogIndex* log) {
    log_ = log;
    notifyChanged();
}

std::size_t AllMessagesSource::rowCount() const {
    return log_ == nullptr ? 0 : log_->messageCount();
}

std::optional<std::size_t> AllMessagesSource::rowOfMessage(std::size_t message) const {
    const std::size_t count = rowCount();
    if (count == 0) {
        return std::nullopt;
    }
    // A message past the log's end lands on the last row: message 50 of 10 messages gives row 9.
    return std::min(message, count - 1);
}

void MessageSubsetSource::setMessages(std::vector<std::size_t> messages) {
    messages_ = std::move(messages);
    notifyChanged();
}

std::optional<std::size_t> MessageSubsetSource::rowOfMessage(std::size_t message) const {
    if (messages_.empty()) {
        return std::nullopt;
    }
    // lower_bound gives the first shown message not below message, so the subtraction below never
    // goes negative. Of messages {3, 10}: message 6 finds row 1, and 6-3=3 <= 10-6=4 steps back to
    // row 0. Message 7 keeps row 1. Message 20 is past the end and takes row 1.
    const auto after = std::lower_bound(messages_.begin(), messages_.end(), message);
    auto row = static_cast<std::size_t>(after - messages_.begin());
    if (row == messages_.size() ||
        (row > 0 && message - messages_[row - 1] <= messages_[row] - message)) {
        --row;
    }
    return row;
}

std::vector<std::size_t> layer3Messages(const LogIndex& log, const FlowRowSource& source) {
    return *layer3Messages(log, source, SearchProgress{});
}

std::optional<std::vector<std::size_t>> layer3Messages(const LogIndex& log,
                                                       const FlowRowSource& source,
                                                       const SearchProgress& progress) {
    std::vector<std::size_t> kept;
    FlowMessage message;
    ProgressPace pace(progress, log.textEnd().value);
    bool cancelled = false;
    const auto take = [&](MessageNumber i, const SummaryRow& row) {
        pace.reached(log.markerOffset(i).value);
        if (!pace.goOn()) {
            cancelled = true;
            return false;
        }
        parseFlowMessage(row, message);
        if (message.layer3) {
            kept.push_back(i.value);
        }
        return true;
    };
    const std::size_t count = source.rowCount();
    // An equal count means the source shows every message, since its rows rise by message number.
    if (count == log.messageCount()) {
        // Every message: the rows are read in large sequential blocks.
        log.forEachRow(MessageNumber(0), take);
    } else {
        SummaryRow row;
        for (std::size_t i = 0; i < count && !cancelled; ++i) {
            const MessageNumber number(source.messageAt(i));
            log.row(number, row);
            take(number, row);
        }
    }
    if (cancelled) {
        return std::nullopt;
    }
    return kept;
}

}  // namespace veltrace
