/*
 * Counts the messages a search matches by feeding blocks of whole messages to a BlockSearch and
 * merging what it reports into a sorted list without duplicates. step resumes from next_, and
 * searchAgainFrom rewinds it; textBlockSearch and queryBlockSearch make the two kinds of
 * BlockSearch the count can run.
 */
#include "log/search/match_count.h"

#include <algorithm>

#include "log/search/query_evaluator.h"

namespace veltrace {

bool MatchCount::step(const LogIndex& log, const std::function<bool()>& goOn) {
    const MessageNumber count(log.messageCount());
    if (next_ < count) {
        log.checkUnchanged();
    }
    while (next_ < count) {
        const MessageNumber end = wholeMessagesEnd(log, next_, count, kSearchBlockBytes);
        search_(log, next_, end, [this](MessageNumber message) {
            const auto value = static_cast<std::uint32_t>(message.value);
            // A message reported by the block that holds its summary line may have been found
            // with its own block already.
            const auto at = std::lower_bound(matches_.begin(), matches_.end(), value);
            // Inserting at the lower bound keeps matches_ sorted, and a value already present is
            // skipped.
            if (at == matches_.end() || *at != value) {
                matches_.insert(at, value);
            }
            return true;
        });
        next_ = end;
        // goOn is not asked after the last block, so a finished count returns true.
        if (next_ < count && !goOn()) {
            return false;
        }
    }
    return true;
}

void MatchCount::searchAgainFrom(MessageNumber first) {
    next_ = std::min(next_, first);
    // Every match at or after the new next_ is dropped, so searching those messages again cannot
    // count them twice.
    matches_.erase(std::lower_bound(matches_.begin(), matches_.end(), next_.value), matches_.end());
}

MatchCount::BlockSearch textBlockSearch(std::shared_ptr<const TextMatcher> matcher) {
    // The lambda owns its byte buffer and is mutable, so the same buffer is resized and reused
    // across calls.
    return [matcher = std::move(matcher), bytes = std::vector<char>()](
               const LogIndex& log, MessageNumber first, MessageNumber end,
               const MatchSink& sink) mutable {
        const ByteOffset offset = log.markerOffset(first);
        bytes.resize(static_cast<std::size_t>(log.messageStartOrEnd(end) - offset));
        log.readRange(offset, bytes.data(), bytes.size());
        MessageSweep(*matcher).search(log, bytes.data(), offset, bytes.size(), first, end, sink);
    };
}

MatchCount::BlockSearch queryBlockSearch(std::shared_ptr<QueryEvaluator> query) {
    return
        [query = std::move(query)](const LogIndex& log, MessageNumber first, MessageNumber end,
                                   const MatchSink& sink) { query->search(log, first, end, sink); };
}

}  // namespace veltrace
