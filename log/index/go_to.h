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

// Go to by time, over the messages in the log's own order. The log's clock runs on across
// midnight: a message whose time is earlier than the previous message's starts a new day. The
// time asked for is its first time within the log: on the log's first day when it is not before
// the first message's time, else on the next day. A log that never passes midnight has no next
// day: such a time comes before the log, and its first message is the one at or after it.
class TimeSeek {
public:
    // time: a time of a GoToTarget, compared with the same leading part of each time key.
    explicit TimeSeek(std::string_view time) : time_(time) {}

    // Given every message's time key in log order (a key that is not a time, such as an empty
    // one, counts for nothing): whether the message stands at or after the time.
    bool atOrAfter(std::string_view timeKey);

    // Once every message was given and none stood at or after the time: whether the time comes
    // before the log's first message.
    bool beforeTheLog() const { return wantedDay_ == 1 && day_ == 0; }

private:
    std::string time_;
    std::string previous_;  // the last time key given
    std::size_t day_ = 0;
    std::size_t wantedDay_ = 0;
    bool started_ = false;
};

}  // namespace veltrace
