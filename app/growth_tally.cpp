#include "app/growth_tally.h"

namespace {
// Longer than the log watcher's look at the file, which finds growth that no notice told of.
constexpr auto kBurstGap = std::chrono::seconds(3);
}  // namespace

std::size_t GrowthTally::add(std::size_t added, Clock::time_point now) {
    if (!last_ || now - *last_ > kBurstGap) {
        burst_ = 0;
    }
    burst_ += added;
    last_ = now;
    return burst_;
}

void GrowthTally::noteReplaced() {
    burst_ = 0;
    last_.reset();
}
