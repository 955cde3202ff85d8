#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include "log/index/positions.h"

namespace veltrace {
class LogIndex;
}

// The first message of each time key of one log, gathered in one pass on the first question,
// so that every later jump from a result line is instant even in a log of millions. Messages
// that come while the log grows are gathered on the next question.
class MessageKeyLookup {
public:
    // Forgets the keys: a new log was loaded.
    void clear();
    // The log grew: messages from firstChanged on may read differently, and new ones follow.
    void logExtended(veltrace::MessageNumber firstChanged);

    std::optional<std::size_t> firstMessageWithKey(const veltrace::LogIndex& log,
                                                   std::string_view key);

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> firstMessage_;
    // The keys of the messages before this one are gathered; from firstStale_ on they may be
    // out of date.
    std::size_t gatheredUpTo_ = 0;
    std::size_t firstStale_ = 0;
};
