#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "log/index/log_index.h"
#include "log/search/message_search.h"

namespace veltrace {

class QueryEvaluator;

// Every message of a log that a search matches, counted a block of messages at a time, so that
// the count runs in the background while the windows stay responsive: each step is given the
// log anew and goes on from where the count ended, and nothing of the log is held between steps.
class MatchCount {
public:
    // Reports the matches among the messages [first, end) of log in ascending order; one may lie
    // before first (a message whose summary line lies below the next marker is reported with the
    // bytes that hold that line).
    using BlockSearch = std::function<void(const LogIndex& log, MessageNumber first,
                                           MessageNumber end, const MatchSink& sink)>;

    explicit MatchCount(BlockSearch search) : search_(std::move(search)) {}

    // Searches on from where the count ended, a block of whole messages at a time, while goOn
    // says so; true once every message of log is searched. Fails as reading the log fails.
    bool step(const LogIndex& log, const std::function<bool()>& goOn);
    // The messages from first on are searched again: the log grew, and its last message may
    // have gained lines.
    void searchAgainFrom(MessageNumber first);

    // The matches found so far, ascending.
    const std::vector<std::uint32_t>& matches() const { return matches_; }
    // The first message not searched yet.
    MessageNumber searchedEnd() const { return next_; }

private:
    BlockSearch search_;
    std::vector<std::uint32_t> matches_;
    MessageNumber next_;
};

// Searches a block for the text of matcher, which outlives the search.
MatchCount::BlockSearch textBlockSearch(std::shared_ptr<const TextMatcher> matcher);
// Searches a block for the messages for which query holds; the query is used by this search
// alone.
MatchCount::BlockSearch queryBlockSearch(std::shared_ptr<QueryEvaluator> query);

}  // namespace veltrace
