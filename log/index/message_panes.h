#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "log/index/log_index.h"

namespace veltrace {

// A message's content spread over the three panes by protocol layer.
struct PaneTexts {
    std::vector<std::string_view> top;     // first layer, or the whole content without layers
    std::vector<std::string_view> middle;  // second layer
    std::vector<std::string_view> bottom;  // third and further layers
    bool bottomShown = false;              // the bottom pane is shown only for a third layer
};

// A line that opens a protocol layer: more than 11 characters, no "|" as the 11th, and "(="
// or " (RL)" anywhere in it.
bool isLayerHeaderLine(std::string_view line);

PaneTexts splitIntoPanes(std::span<const std::string_view> contentLines);
// The same, with opensLayer(k) telling whether content line k opens a layer (for lines that are
// cut, the whole line decides).
PaneTexts splitIntoPanes(std::span<const std::string_view> contentLines,
                         const std::function<bool(std::size_t)>& opensLayer);

// The pane texts of message i of the log; the views point into content, which receives the
// message's lines.
PaneTexts readMsgContent(const LogIndex& log, MessageNumber i, MessageContent& content);

}  // namespace veltrace
