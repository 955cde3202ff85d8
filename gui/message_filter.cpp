#include "gui/message_filter.h"

#include <algorithm>

void MessageFilter::reset(std::size_t messageCount) {
    active_ = false;
    messageCount_ = messageCount;
    shown_ = {};
    emit changed();
}

void MessageFilter::grow(std::size_t messageCount) {
    messageCount_ = messageCount;
    emit grown();
}

void MessageFilter::keepOnly(std::vector<std::uint32_t> messages) {
    active_ = true;
    shown_ = std::move(messages);
    emit changed();
}

std::optional<std::size_t> MessageFilter::rowOf(std::size_t message) const {
    if (!active_) {
        return message < messageCount_ ? std::optional<std::size_t>(message) : std::nullopt;
    }
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), message);
    if (at == shown_.end() || *at != message) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(at - shown_.begin());
}

std::optional<std::size_t> MessageFilter::nearestRowOf(std::size_t message) const {
    const std::size_t rows = count();
    if (rows == 0) {
        return std::nullopt;
    }
    if (!active_) {
        return std::min(message, rows - 1);
    }
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), message);
    return std::min(static_cast<std::size_t>(at - shown_.begin()), rows - 1);
}
