/*
 * Keeps shown_ as an ascending list of message numbers, used only while active_ is set; without a
 * filter each row is its own message. rowOf and nearestRowOf binary-search shown_. grow replaces
 * the kept rows from firstChanged on, and signals grown only when the rows shown before keep their
 * positions.
 */
#include "gui/message_filter.h"

#include <algorithm>

void MessageFilter::reset(std::size_t messageCount) {
    active_ = false;
    messageCount_ = messageCount;
    shown_ = {};
    emit changed();
}

void MessageFilter::grow(std::size_t messageCount, std::size_t firstChanged,
                         std::vector<std::uint32_t> newlyKept) {
    messageCount_ = messageCount;
    if (!active_) {
        emit grown();
        return;
    }
    // Example: with shown_ {2, 5, 9}, firstChanged 5 and newlyKept {5, 9, 12}, the old tail {5, 9}
    // is a prefix of newlyKept, so the result is grown(). With newlyKept {9, 12} row 1 changes, so
    // the result is changed().
    const auto from = std::lower_bound(shown_.begin(), shown_.end(), firstChanged);
    const auto stillKept = static_cast<std::size_t>(shown_.end() - from);
    const bool rowsStay =
        stillKept <= newlyKept.size() && std::equal(from, shown_.end(), newlyKept.begin());
    shown_.erase(from, shown_.end());
    shown_.insert(shown_.end(), newlyKept.begin(), newlyKept.end());
    if (rowsStay) {
        emit grown();
    } else {
        emit changed();
    }
}

void MessageFilter::keepOnly(std::vector<std::uint32_t> messages) {
    active_ = true;
    shown_ = std::move(messages);
    emit changed();
}

std::optional<std::size_t> MessageFilter::rowOf(std::size_t message) const {
    if (!active_) {
        // Unfiltered, a message is its own row as long as it lies below the count.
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
    // lower_bound finds the first shown message at or after message; past the end it is clamped to
    // the last row. With shown_ {2, 5, 9}, message 6 gives row 2, and so does message 10.
    return std::min(static_cast<std::size_t>(at - shown_.begin()), rows - 1);
}
