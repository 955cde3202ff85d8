// veltrace-cut-message: times cutting one message out of a loaded log, for a message near the
// start and one of about the same size near the end. Showing a message must cost the same
// wherever it stands in the file; the load itself is left out of the timing.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error.h"
#include "log/index/log_index.h"
#include "log/index/message_panes.h"

namespace {

// Bytes from the marker of message i up to the next marker; i is not the last message.
std::uint64_t messageBytes(const veltrace::LogIndex& log, std::size_t i) {
    return log.messageEnd(veltrace::MessageNumber(i)) -
           log.markerOffset(veltrace::MessageNumber(i));
}

// Among the last messages, the one closest in size to the given message.
std::size_t similarNearEnd(const veltrace::LogIndex& log, std::size_t like) {
    const std::uint64_t target = messageBytes(log, like);
    const std::size_t count = log.messageCount();
    std::size_t best = count - 2;
    std::uint64_t bestDistance = UINT64_MAX;
    for (std::size_t i = count - 2; i > like && i + 1000 > count; --i) {
        const std::uint64_t bytes = messageBytes(log, i);
        const std::uint64_t distance = bytes > target ? bytes - target : target - bytes;
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Keeps the compiler from dropping the cuts whose result nobody reads.
volatile std::size_t g_paneLines = 0;

// Average nanoseconds of one cut over a batch: read the message back and split it into panes.
double timeBatch(const veltrace::LogIndex& log, std::size_t i, int repeats) {
    veltrace::MessageContent content;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) {
        g_paneLines = g_paneLines +
                      veltrace::readMsgContent(log, veltrace::MessageNumber(i), content).top.size();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / repeats;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: veltrace-cut-message LOG REPEATS\n");
        return 2;
    }
    const int repeats = std::atoi(argv[2]);
    try {
        const auto log = veltrace::LogIndex::load(argv[1]);
        if (log.messageCount() < 4 || repeats < 1) {
            std::fprintf(stderr, "need a log of at least 4 messages and REPEATS >= 1\n");
            return 2;
        }
        const std::size_t first = 1;
        const std::size_t last = similarNearEnd(log, first);
        // The two messages take turns, batch by batch, so that other load on the machine falls
        // on both alike; the median batch stands for each.
        constexpr int kRounds = 21;
        const int batch = std::max(1, repeats / kRounds);
        timeBatch(log, first, batch);
        timeBatch(log, last, batch);
        std::vector<double> firstTimes;
        std::vector<double> lastTimes;
        for (int round = 0; round < kRounds; ++round) {
            firstTimes.push_back(timeBatch(log, first, batch));
            lastTimes.push_back(timeBatch(log, last, batch));
        }
        // One line per message: which one, its size, the time of one cut.
        std::printf("%zu %llu %.0f\n", first,
                    static_cast<unsigned long long>(messageBytes(log, first)), median(firstTimes));
        std::printf("%zu %llu %.0f\n", last,
                    static_cast<unsigned long long>(messageBytes(log, last)), median(lastTimes));
    } catch (const veltrace::Error& error) {
        std::fprintf(stderr, "veltrace-cut-message: %s\n", error.what());
        return 1;
    }
    return 0;
}
