/*
 * Links log lines and messages through their time keys. The constructor takes the keys in message
 * order and maps each distinct key, as a view into keys_, to the first message that has it.
 * messageForResultLine looks up one line's link key in that map. firstLinesForMessages goes the
 * other way: one pass over the lines finds, for every message, the first line whose leading bytes
 * contain its key.
 */
#include "log/row/time_link.h"

#include <algorithm>
#include <set>

#include "log/row/time_key.h"

namespace veltrace {

namespace {

// Only the first 20 bytes of a line are searched, so a key longer than 20 bytes is never matched.
constexpr std::size_t kKeyWindow = 20;

}  // namespace

TimeLinkTable::TimeLinkTable(std::vector<std::string> messageKeys) : keys_(std::move(messageKeys)) {
    firstMessageOfKey_.reserve(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // try_emplace keeps the first index for a repeated key: keys {"a","b","a"} map "a" to 0.
        firstMessageOfKey_.try_emplace(keys_[i], i);
    }
}

std::optional<std::size_t> TimeLinkTable::messageForResultLine(std::string_view line) const {
    const auto key = resultLineLinkKey(line);
    if (!key) {
        return std::nullopt;
    }
    const auto found = firstMessageOfKey_.find(*key);
    if (found == firstMessageOfKey_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::vector<std::optional<std::size_t>> TimeLinkTable::firstLinesForMessages(
    std::span<const std::string_view> lines) const {
    // Every distinct key that fits the window, with the first line found for it so far.
    std::unordered_map<std::string_view, std::optional<std::size_t>> firstLineOfKey;
    // Each window is tried only at lengths that some key has.
    std::set<std::size_t> keyLengths;
    for (const auto& [key, message] : firstMessageOfKey_) {
        if (!key.empty() && key.size() <= kKeyWindow) {
            firstLineOfKey.emplace(key, std::nullopt);
            keyLengths.insert(key.size());
        }
    }
    std::size_t unresolved = firstLineOfKey.size();
    // The pass stops early once every searchable key has a line.
    for (std::size_t i = 0; i < lines.size() && unresolved > 0; ++i) {
        const std::string_view window = lines[i].substr(0, std::min(lines[i].size(), kKeyWindow));
        for (const std::size_t length : keyLengths) {
            // Every start that fits is tried: for a key of length 5 and a full 20-byte window,
            // starts 0 to 15.
            for (std::size_t start = 0; start + length <= window.size(); ++start) {
                const auto found = firstLineOfKey.find(window.substr(start, length));
                if (found != firstLineOfKey.end() && !found->second) {
                    found->second = i;
                    --unresolved;
                }
            }
        }
    }
    std::vector<std::optional<std::size_t>> result(keys_.size());
    for (std::size_t j = 0; j < keys_.size(); ++j) {
        // Messages with empty or too-long keys stay nullopt, and messages that share a key get the
        // same line.
        if (const auto found = firstLineOfKey.find(keys_[j]); found != firstLineOfKey.end()) {
            result[j] = found->second;
        }
    }
    return result;
}

}  // namespace veltrace
