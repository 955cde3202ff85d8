#pragma once

#include <cstddef>
#include <vector>

#include "log/index/log_index.h"
#include "log/search/text_matcher.h"

namespace veltrace {

// Where a match stands in the text a message shows.
enum class HitPlace { Summary, TopPane, MiddlePane, BottomPane };

struct MessageHit {
    HitPlace place;
    std::size_t line;   // within its pane (0 for the summary line)
    std::size_t start;  // byte within the whole line
    std::size_t length;
    // The match ends beyond the part of a long line that its pane shows.
    bool beyondShown = false;

    friend auto operator<=>(const MessageHit&, const MessageHit&) = default;
};

// Every match in message i, in the order a reader meets them: the summary line first, then the
// panes from top to bottom, line by line, left to right. Matches in a line do not overlap; an
// empty match counts once per line. A line that its pane shows cut is matched whole, as the
// search matches it. pace is asked before each line; a line on which an expression needs more
// work than allowed fails with MatchLimitExceeded, naming the line.
std::vector<MessageHit> hitsInMessage(const LogIndex& log, const TextMatcher& matcher,
                                      MessageNumber i, SearchPace* pace = nullptr);

}  // namespace veltrace
