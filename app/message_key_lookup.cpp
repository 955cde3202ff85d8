#include "app/message_key_lookup.h"

#include "log/log_index.h"
#include "log/time_key.h"

void MessageKeyLookup::clear() {
    firstMessage_.clear();
    gathered_ = false;
}

std::optional<std::size_t> MessageKeyLookup::firstMessageWithKey(const veltrace::LogIndex& log,
                                                                 std::string_view key) {
    if (!gathered_) {
        log.forEachRow(0, [this](std::size_t i, const veltrace::SummaryRow& row) {
            firstMessage_.try_emplace(std::string(veltrace::rowTimeKey(row)), i);
            return true;
        });
        gathered_ = true;
    }
    const auto found = firstMessage_.find(key);
    if (found == firstMessage_.end()) {
        return std::nullopt;
    }
    return found->second;
}
