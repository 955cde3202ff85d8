/*
 * Extracts the time keys that link script result lines to message rows, and finds the first line
 * that carries a given key within its first kKeyWindow characters.
 */
#include "log/row/time_key.h"

#include "common/text_ops.h"

namespace veltrace {

namespace {

// The key is the Time field without the last of its columns.
constexpr std::int64_t kRowKeyColumns =
    static_cast<std::int64_t>(rowField(RowField::Time).width) - 1;
constexpr std::size_t kShortestLinkingLine = 16;
constexpr std::size_t kFirstColonNotAfter = 3;
constexpr std::int64_t kKeyWindow = 20;

}  // namespace

std::string_view rowTimeKey(std::string_view row) {
    const auto timeColumn = static_cast<std::int64_t>(rowField(RowField::Time).column);
    return textTrim(textCopy(row, timeColumn + 1, kRowKeyColumns));
}

std::string_view resultLineTimeKey(std::string_view line) {
    if (line.starts_with('|')) {
        line.remove_prefix(1);
    }
    const auto space = textPos(" ", line);
    return textTrim(textCopy(line, 1, static_cast<std::int64_t>(space)));
}

std::optional<std::string_view> resultLineLinkKey(std::string_view line) {
    if (line.size() < kShortestLinkingLine) {
        return std::nullopt;
    }
    const std::string_view key = resultLineTimeKey(line);
    // A key whose first ":" comes after kFirstColonNotAfter does not count as a time, so the line
    // links to no message.
    if (textPos(":", key) > kFirstColonNotAfter) {
        return std::nullopt;
    }
    return key;
}

bool lineCarriesKey(std::string_view line, std::string_view key) {
    // Only the first kKeyWindow characters of the line are searched, so a key that appears later
    // does not count.
    return textPos(key, textCopy(line, 1, kKeyWindow)) > 0;
}

std::optional<std::size_t> firstLineCarryingKey(std::span<const std::string_view> lines,
                                                std::string_view key) {
    // An empty key finds no line at all instead of matching every line.
    if (key.empty()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lineCarriesKey(lines[i], key)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace veltrace
