#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrace {

// What the Go to box was given: a time (hh:mm:ss.mmm or a leading part of it), a message
// number "#N" (from 1), or neither.
struct GoToTarget {
    enum class Kind { Time, Number, Invalid } kind = Kind::Invalid;
    std::string time;
    std::size_t number = 0;
};

GoToTarget parseGoTo(std::string_view text);

// Whether a message with this time key stands at or after the time: its key cut to the time's
// length sorts as text at or after it.
bool timeIsAtOrAfter(std::string_view timeKey, std::string_view time);

}  // namespace veltrace
