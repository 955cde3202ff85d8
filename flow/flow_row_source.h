#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "log/search/message_search.h"

namespace veltrace {

class LogIndex;

// The messages a chart shows, one per chart row, in list order (message numbers increase from
// row to row). The message list gives the chart its rows through this: all messages of the
// log, or the ones a filter keeps.
class FlowRowSource {
public:
    virtual ~FlowRowSource() = default;

    virtual std::size_t rowCount() const = 0;
    // The message number (the row in the unfiltered list) shown at chart row row.
    virtual std::size_t messageAt(std::size_t row) const = 0;
    // The chart row of message, or of the message nearest to it when it is not shown (the
    // earlier one of two as near); none when there are no rows.
    virtual std::optional<std::size_t> rowOfMessage(std::size_t message) const = 0;

    // Called after the rows have changed. One listener: the chart that shows them.
    void setChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }

protected:
    void notifyChanged() const {
        if (changed_) {
            changed_();
        }
    }

private:
    std::function<void()> changed_;
};

// Every message of a log, row i showing message i.
class AllMessagesSource : public FlowRowSource {
public:
    explicit AllMessagesSource(const LogIndex* log = nullptr) : log_(log) {}

    // The log must outlive its use here.
    void setLog(const LogIndex* log);

    std::size_t rowCount() const override;
    std::size_t messageAt(std::size_t row) const override { return row; }
    std::optional<std::size_t> rowOfMessage(std::size_t message) const override;

private:
    const LogIndex* log_;
};

// Chosen messages, given by their numbers in increasing order.
class MessageSubsetSource : public FlowRowSource {
public:
    MessageSubsetSource() = default;
    explicit MessageSubsetSource(std::vector<std::size_t> messages)
        : messages_(std::move(messages)) {}

    void setMessages(std::vector<std::size_t> messages);

    std::size_t rowCount() const override { return messages_.size(); }
    std::size_t messageAt(std::size_t row) const override { return messages_[row]; }
    std::optional<std::size_t> rowOfMessage(std::size_t message) const override;

private:
    std::vector<std::size_t> messages_;
};

// The messages of source whose rows name a 3.Protocol, in order.
std::vector<std::size_t> layer3Messages(const LogIndex& log, const FlowRowSource& source);
// The same, telling progress the bytes of the log read so far: none once progress cancels.
std::optional<std::vector<std::size_t>> layer3Messages(const LogIndex& log,
                                                       const FlowRowSource& source,
                                                       const SearchProgress& progress);

}  // namespace veltrace
