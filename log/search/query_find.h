#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "log/index/log_index.h"
#include "log/search/message_search.h"
#include "log/search/query.h"
#include "log/search/query_evaluator.h"
#include "log/search/text_matcher.h"

namespace veltrace {

// The first message from start on (down) or the last from start back (up) for which the query
// holds, going on from the other end of the log once when the search meets one end; start itself
// is searched last. Only messages for which shown is true count, when it is given. Going up
// searches ranges of messages from start back, each twice as long as the one before, so that a
// match near start is found without reading the log from its beginning. Fails with
// SearchCancelled.
std::optional<FoundMessage> findQueryMessage(const LogIndex& log, QueryEvaluator& query,
                                             MessageNumber start, bool down,
                                             const SearchProgress& progress = {},
                                             const std::function<bool(MessageNumber)>& shown = {});

// The first text term that a message found by the query contains when it holds: one not under
// a NOT, as a pattern to mark its hit in the message's text.
std::optional<SearchPattern> markedTextTerm(const Query& query, bool matchCase);

}  // namespace veltrace
