/*
 * Lists every place where a matcher matches inside one message: first a hit for the whole summary
 * line when it matches, then each match in each line of the top, middle and bottom panes, in that
 * order and by line number within a pane.
 */
#include "log/message_hits.h"

#include "log/message_panes.h"
#include "log/message_search.h"

namespace veltrace {

namespace {

void addLineHits(const TextMatcher& matcher, std::string_view text, HitPlace place,
                 std::size_t line, std::vector<MessageHit>& hits) {
    // Matches are taken one after the other without overlap; from may equal the size so that an
    // empty match at the line's end is found.
    for (std::size_t from = 0; from <= text.size();) {
        const auto match = matcher.findInLine(text, from);
        if (!match) {
            return;
        }
        hits.push_back({place, line, match->start, match->length});
        // An empty match would leave from where it is and repeat forever, so it ends the line.
        if (match->length == 0) {
            return;
        }
        from = match->start + match->length;
    }
}

}  // namespace

std::vector<MessageHit> hitsInMessage(const LogIndex& log, const TextMatcher& matcher,
                                      std::size_t i) {
    std::vector<MessageHit> hits;
    if (summaryLineMatches(log, matcher, i)) {
        hits.push_back({HitPlace::Summary, 0, 0, 0});
    }
    MessageContent content;
    const PaneTexts panes = readMsgContent(log, i, content);
    const std::pair<const std::vector<std::string_view>*, HitPlace> places[] = {
        {&panes.top, HitPlace::TopPane},
        {&panes.middle, HitPlace::MiddlePane},
        {&panes.bottom, HitPlace::BottomPane}};
    for (const auto& [lines, place] : places) {
        for (std::size_t line = 0; line < lines->size(); ++line) {
            addLineHits(matcher, (*lines)[line], place, line, hits);
        }
    }
    return hits;
}

}  // namespace veltrace
