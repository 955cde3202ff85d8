#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/line_list.h"
#include "log/index/log_index.h"
#include "log/index/message_panes.h"
#include "log/search/text_matcher.h"

namespace veltrace::testing {

// The searched text of every message taken line by line from its summary line and the lines its
// panes show, each line whole even where a pane shows it cut: what the block search must agree
// with.
inline std::vector<std::size_t> lineByLineMatches(const LogIndex& log, const TextMatcher& matcher) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < log.messageCount(); ++i) {
        bool hit = log.msgIndexEntry(MessageNumber(i)).value + 2 < log.lineCount() &&
                   matcher.findInLine(log.summaryLine(MessageNumber(i))).has_value();
        MessageContent content;
        const PaneTexts panes = readMsgContent(log, MessageNumber(i), content);
        const ByteOffset begin = log.markerOffset(MessageNumber(i));
        std::vector<char> bytes(static_cast<std::size_t>(log.messageEnd(MessageNumber(i)) - begin));
        log.readRange(begin, bytes.data(), bytes.size());
        const auto lines = splitLineViews(std::string_view(bytes.data(), bytes.size()));
        // The panes show the content lines (from three below the marker) from their first
        // layer on.
        const std::size_t shown = panes.top.size() + panes.middle.size() + panes.bottom.size();
        for (std::size_t k = content.lines().size() - shown; k < content.lines().size(); ++k) {
            hit = hit || matcher.findInLine(lines[3 + k]).has_value();
        }
        if (hit) {
            rows.push_back(i);
        }
    }
    return rows;
}

}  // namespace veltrace::testing
