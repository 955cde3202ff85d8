#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "log/log_index.h"
#include "log/message_panes.h"
#include "log/text_matcher.h"

namespace veltrace::testing {

// The searched text of every message taken line by line from its summary line and its panes,
// as the viewer shows them: what the block search must agree with.
inline std::vector<std::size_t> lineByLineMatches(const LogIndex& log, const TextMatcher& matcher) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < log.messageCount(); ++i) {
        bool hit = log.msgIndexEntry(i) + 2 < log.lineCount() &&
                   matcher.findInLine(log.summaryLine(i)).has_value();
        MessageContent content;
        const PaneTexts panes = readMsgContent(log, i, content);
        for (const auto* pane : {&panes.top, &panes.middle, &panes.bottom}) {
            for (const std::string_view line : *pane) {
                hit = hit || matcher.findInLine(line).has_value();
            }
        }
        if (hit) {
            rows.push_back(i);
        }
    }
    return rows;
}

}  // namespace veltrace::testing
