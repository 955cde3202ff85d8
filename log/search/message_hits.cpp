/*
 * Lists where a text matcher matches inside one message: on its summary line and on each line of
 * its top, middle and bottom panes. Each hit records its pane, line and byte range, and whether it
 * runs past what the pane shows. Lines that the panes show cut are matched in full, read back from
 * the log at most once per message.
 */
#include "log/search/message_hits.h"

#include "common/line_list.h"
#include "log/index/message_panes.h"
#include "log/search/message_search.h"

namespace veltrace {

namespace {

void addLineHits(const TextMatcher& matcher, std::string_view text, std::size_t shownLength,
                 HitPlace place, std::size_t line, SearchPace* pace,
                 std::vector<MessageHit>& hits) {
    // Matching resumes at the end of the previous match, so hits in a line never overlap. A
    // zero-length match ends the line, since searching again from the same place would find it
    // again.
    for (std::size_t from = 0; from <= text.size();) {
        const auto match = matcher.findInLine(text, from, pace);
        if (!match) {
            return;
        }
        hits.push_back(
            {place, line, match->start, match->length, match->start + match->length > shownLength});
        if (match->length == 0) {
            return;
        }
        from = match->start + match->length;
    }
}

// The whole lines of message i, read back from the file, for the lines that the panes show cut.
std::vector<std::string_view> wholeLines(const LogIndex& log, MessageNumber i,
                                         std::vector<char>& bytes) {
    const ByteOffset begin = log.markerOffset(i);
    bytes.resize(static_cast<std::size_t>(log.messageEnd(i) - begin));
    log.readRange(begin, bytes.data(), bytes.size());
    return splitLineViews(std::string_view(bytes.data(), bytes.size()));
}

}  // namespace

std::vector<MessageHit> hitsInMessage(const LogIndex& log, const TextMatcher& matcher,
                                      MessageNumber i, SearchPace* pace) {
    std::vector<MessageHit> hits;
    if (summaryLineMatches(log, matcher, i)) {
        // The summary hit has start and length 0; it marks the line as a whole.
        hits.push_back({HitPlace::Summary, 0, 0, 0});
    }
    MessageContent content;
    const PaneTexts panes = readMsgContent(log, i, content);
    const std::vector<std::string_view>& lines = content.lines();
    // The content lines from three below the marker; the panes show them from their first
    // layer on.
    constexpr std::size_t kFirstContentLine = 3;
    std::vector<char> wholeBytes;
    std::vector<std::string_view> whole;
    // The whole message is read back as soon as any content line is longer than its stored view,
    // and the loop then stops.
    for (std::size_t k = 0; k < lines.size() && whole.empty(); ++k) {
        if (content.length(k) > lines[k].size()) {
            whole = wholeLines(log, i, wholeBytes);
        }
    }
    // The panes are taken to hold the last content lines in order, so k starts as the index of the
    // top pane's first line among the content lines and then runs on through all three panes.
    std::size_t k = lines.size() - panes.top.size() - panes.middle.size() - panes.bottom.size();
    const std::pair<const std::vector<std::string_view>*, HitPlace> places[] = {
        {&panes.top, HitPlace::TopPane},
        {&panes.middle, HitPlace::MiddlePane},
        {&panes.bottom, HitPlace::BottomPane}};
    for (const auto& [paneLines, place] : places) {
        for (std::size_t line = 0; line < paneLines->size(); ++line, ++k) {
            if (pace != nullptr && !pace->goOn()) {
                throw SearchCancelled();
            }
            const std::string_view shown = (*paneLines)[line];
            const bool cut = content.length(k) > shown.size();
            try {
                addLineHits(matcher, cut ? whole[kFirstContentLine + k] : shown, shown.size(),
                            place, line, pace, hits);
            } catch (const MatchLimitExceeded& error) {
                // The log line named in the error is the message's first index entry plus 3 plus
                // k.
                throw lineNeedsTooMuchWork(error, log.msgIndexEntry(i) + kFirstContentLine + k, i);
            }
        }
    }
    return hits;
}

}  // namespace veltrace
