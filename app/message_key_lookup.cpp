/*
 * Maps each time key to the first message that carries it, filling the map lazily. Each question
 * first drops entries that may be stale. It then scans the log only from gatheredUpTo_ to its end
 * before looking the key up. clear and logExtended only move the two counters, so their cost is
 * paid at the next question.
 */
#include "app/message_key_lookup.h"

#include <algorithm>

#include "log/index/log_index.h"
#include "log/row/time_key.h"

void MessageKeyLookup::clear() {
    firstMessage_.clear();
    gatheredUpTo_ = 0;
    firstStale_ = 0;
}

void MessageKeyLookup::logExtended(veltrace::MessageNumber firstChanged) {
    // The minimum keeps the earliest change when the log grows several times between questions.
    firstStale_ = std::min(firstStale_, firstChanged.value);
}

std::optional<std::size_t> MessageKeyLookup::firstMessageWithKey(const veltrace::LogIndex& log,
                                                                 std::string_view key) {
    // Example: gathered up to 1000 with 900 stale. Entries whose first message is 900 or later are
    // dropped and the scan resumes at 900. Keys first seen before 900 stay valid.
    if (firstStale_ < gatheredUpTo_) {
        std::erase_if(firstMessage_,
                      [this](const auto& entry) { return entry.second >= firstStale_; });
        gatheredUpTo_ = firstStale_;
    }
    log.forEachRow(veltrace::MessageNumber(gatheredUpTo_),
                   [this](veltrace::MessageNumber i, const veltrace::SummaryRow& row) {
                       // try_emplace leaves an existing key alone, so each key keeps its earliest
                       // message.
                       firstMessage_.try_emplace(std::string(veltrace::rowTimeKey(row)), i.value);
                       return true;
                   });
    gatheredUpTo_ = log.messageCount();
    firstStale_ = gatheredUpTo_;
    const auto found = firstMessage_.find(key);
    if (found == firstMessage_.end()) {
        return std::nullopt;
    }
    return found->second;
}
