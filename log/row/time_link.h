#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrace {

// The links between result lines and messages for many lines at once, from the messages' time
// keys in list order: each direction costs one pass instead of a search per line.
class TimeLinkTable {
public:
    explicit TimeLinkTable(std::vector<std::string> messageKeys);

    // The first message whose key equals the line's link key, if the line links at all.
    std::optional<std::size_t> messageForResultLine(std::string_view line) const;

    // For every message, the first of lines that carries its key.
    std::vector<std::optional<std::size_t>> firstLinesForMessages(
        std::span<const std::string_view> lines) const;

private:
    std::vector<std::string> keys_;
    std::unordered_map<std::string_view, std::size_t> firstMessageOfKey_;
};

}  // namespace veltrace
