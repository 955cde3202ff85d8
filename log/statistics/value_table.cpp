/*
 * Numbers each value in the order it is first met, trying the two most recently returned numbers
 * before the hash map.
 */
#include "log/statistics/value_table.h"

#include <utility>

namespace veltrace {

std::uint32_t ValueTable::number(std::string_view value) {
    if (recent_[0] != UINT32_MAX && values_[recent_[0]] == value) {
        return recent_[0];
    }
    if (recent_[1] != UINT32_MAX && values_[recent_[1]] == value) {
        // A hit on the older one swaps it to the front, keeping recent_ most recent first.
        std::swap(recent_[0], recent_[1]);
        return recent_[0];
    }
    auto found = numbers_.find(value);
    if (found == numbers_.end()) {
        found =
            numbers_.emplace(std::string(value), static_cast<std::uint32_t>(values_.size())).first;
        values_.emplace_back(value);
        counts_.push_back(0);
    }
    recent_ = {found->second, recent_[0]};
    return found->second;
}

void ValueTable::clear() {
    numbers_.clear();
    values_.clear();
    counts_.clear();
    // recent_ is reset too, or it would index into the emptied values_.
    recent_ = {UINT32_MAX, UINT32_MAX};
}

}  // namespace veltrace
