#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log/row/time_bound.h"
#include "log/row/time_line.h"

namespace veltrace {

// What the Go to box was given: a time (hh:mm:ss.mmm or a leading part of it, optionally after
// its day "2/"), a message number "#N" (from 1), or neither.
struct GoToTarget {
    enum class Kind { Time, Number, Invalid } kind = Kind::Invalid;
    std::string time;
    TimeBound bound;
    std::size_t number = 0;
};

GoToTarget parseGoTo(std::string_view text);

// Go to by time, over the messages in the log's own order, on the log's own time line. The time
// asked for is the first span it names that ends at or after the log's first timed message (or
// the one on its day). When a log of one day has no message at or after it because it lies on
// the next day, it comes before the log, and its first message is the one at or after it.
class TimeSeek {
public:
    explicit TimeSeek(const TimeBound& time) : time_(time) {}

    // Given every message's time key in log order (a key that is not a time, such as an empty
    // one, counts for nothing): whether the message stands at or after the time.
    bool atOrAfter(std::string_view timeKey);

    // Once every message was given and none stood at or after the time: whether the time comes
    // before the log's first message.
    bool beforeTheLog() const;

private:
    TimeBound time_;
    TimeLine line_;
    std::int64_t wanted_ = 0;
};

}  // namespace veltrace
