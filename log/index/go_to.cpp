#include "log/index/go_to.h"

#include <charconv>

#include "common/text_ops.h"

namespace veltrace {

GoToTarget parseGoTo(std::string_view text) {
    std::string_view input = textTrim(text);
    GoToTarget target;
    if (input.starts_with('#')) {
        input.remove_prefix(1);
        std::size_t number = 0;
        const auto [end, error] =
            std::from_chars(input.data(), input.data() + input.size(), number);
        if (!input.empty() && error == std::errc() && end == input.data() + input.size()) {
            target.kind = GoToTarget::Kind::Number;
            target.number = number;
        }
        return target;
    }
    constexpr std::string_view kShape = "99:99:99.999";
    if (input.empty() || input.size() > kShape.size()) {
        return target;
    }
    for (std::size_t i = 0; i < input.size(); ++i) {
        const bool digit = input[i] >= '0' && input[i] <= '9';
        if (kShape[i] == '9' ? !digit : input[i] != kShape[i]) {
            return target;
        }
    }
    target.kind = GoToTarget::Kind::Time;
    target.time = input;
    return target;
}

bool TimeSeek::atOrAfter(std::string_view timeKey) {
    if (timeKey.empty() || timeKey[0] < '0' || timeKey[0] > '9') {
        return false;
    }
    // Times of one day sort as text: their fields have fixed widths.
    const std::string_view cut = timeKey.substr(0, time_.size());
    const bool notBefore = cut >= time_;
    if (!started_) {
        started_ = true;
        wantedDay_ = cut > time_ ? 1 : 0;
    } else if (timeKey < previous_) {
        ++day_;
    }
    previous_.assign(timeKey);
    return day_ > wantedDay_ || (day_ == wantedDay_ && notBefore);
}

}  // namespace veltrace
