#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

// How many messages a growth of the log brought. A writer's append reaches the program in
// pieces (the file system tells of the first write while the rest is still being written), so
// the pieces of one burst count together while their note stands in the status bar.
class GrowthTally {
public:
    using Clock = std::chrono::steady_clock;

    // Counts added messages that arrived at now; returns the messages of the burst so far.
    std::size_t add(std::size_t added, Clock::time_point now);

    // The note of the growth was replaced: the next growth starts a burst of its own.
    void noteReplaced();

private:
    std::size_t burst_ = 0;
    std::optional<Clock::time_point> last_;
};
