/*
 * Spreads a message's content lines over three panes by counting the lines that open a protocol
 * layer. readMsgContent takes that test from the message content itself.
 */
#include "log/index/message_panes.h"

namespace veltrace {

bool isLayerHeaderLine(std::string_view line) {
    return line.size() > 11 && line[10] != '|' &&
           (line.find("(=") != std::string_view::npos ||
            line.find(" (RL)") != std::string_view::npos);
}

PaneTexts splitIntoPanes(std::span<const std::string_view> contentLines) {
    return splitIntoPanes(contentLines,
                          [&](std::size_t k) { return isLayerHeaderLine(contentLines[k]); });
}

PaneTexts splitIntoPanes(std::span<const std::string_view> contentLines,
                         const std::function<bool(std::size_t)>& opensLayer) {
    PaneTexts panes;
    int layer = 0;
    std::size_t bottomLength = 0;  // as a text with a two-character line end after each line
    // When some line opens a layer, the lines before the first such line fall into no pane. When
    // none does, top takes every line.
    for (std::size_t k = 0; k < contentLines.size(); ++k) {
        const std::string_view line = contentLines[k];
        if (opensLayer(k)) {
            ++layer;
        }
        if (layer == 1) {
            panes.top.push_back(line);
        } else if (layer == 2) {
            panes.middle.push_back(line);
        } else if (layer >= 3) {
            panes.bottom.push_back(line);
            bottomLength += line.size() + 2;
        }
    }
    if (panes.top.empty()) {
        panes.top.assign(contentLines.begin(), contentLines.end());
    }
    // Example: one empty bottom line counts 2 and leaves the pane hidden, while two empty lines,
    // or one line of one character, reach 3.
    panes.bottomShown = bottomLength >= 3;
    return panes;
}

PaneTexts readMsgContent(const LogIndex& log, MessageNumber i, MessageContent& content) {
    // content is filled before the split, so the views point into it. It must outlive the returned
    // panes.
    content = log.readMessage(i);
    return splitIntoPanes(content.lines(), [&](std::size_t k) { return content.opensLayer(k); });
}

}  // namespace veltrace
