// veltrace-search-loaded: times the viewer's searches on a log loaded once, the load left out:
// Find Next from the first message down to the first match, and the filter of the whole log.
//
//   veltrace-search-loaded LOG find PATTERN ROUNDS     median ms of Find Next, and the message
//   veltrace-search-loaded LOG filter PATTERN ROUNDS   median ms of the filter, and its count
//   veltrace-search-loaded LOG filter PATTERN 0        one filter, untimed, for a memory count
//   veltrace-search-loaded LOG query QUERY ROUNDS      median ms of the filter on a query, and
//                                                      its count
//   veltrace-search-loaded LOG turns PATTERN QUERY ROUNDS
//                                                      the filter on a plain pattern and on a
//                                                      query, in turns (forwards, then backwards)
//                                                      so that load from other programs hits both
//                                                      alike; a line per round: wall and CPU ms
//                                                      of each, then their counts

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "log/index/log_index.h"
#include "log/search/message_search.h"
#include "log/search/query_evaluator.h"
#include "log/search/text_matcher.h"

namespace {

template <typename Run>
double medianMilliseconds(int rounds, const Run& run) {
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Milliseconds of CPU time this process has used.
double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Wall and CPU milliseconds of one run.
template <typename Run>
std::pair<double, double> timed(const Run& run) {
    const double cpuStart = cpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    run();
    const double wall =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return {wall, cpuMilliseconds() - cpuStart};
}

int turns(const veltrace::LogIndex& log, const char* pattern, const char* queryText, int rounds) {
    const veltrace::TextMatcher matcher(veltrace::SearchPattern{pattern, true, false});
    veltrace::QueryEvaluator query(veltrace::parseQuery(queryText), true);
    std::size_t plainCount = 0;
    std::size_t queryCount = 0;
    auto plain = [&] { plainCount = veltrace::filterMessages(log, matcher).size(); };
    auto asked = [&] { queryCount = veltrace::filterMessages(log, query).size(); };
    plain();  // a warm-up round of each
    asked();
    for (int round = 0; round < rounds; ++round) {
        std::pair<double, double> plainTime;
        std::pair<double, double> queryTime;
        if (round % 2 == 0) {
            plainTime = timed(plain);
            queryTime = timed(asked);
        } else {
            queryTime = timed(asked);
            plainTime = timed(plain);
        }
        std::printf("%.2f %.2f %.2f %.2f %zu %zu\n", plainTime.first, plainTime.second,
                    queryTime.first, queryTime.second, plainCount, queryCount);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[2] : "";
    if (argc != (mode == "turns" ? 6 : 5)) {
        std::fprintf(stderr,
                     "Usage: veltrace-search-loaded LOG find|filter|query PATTERN ROUNDS\n"
                     "       veltrace-search-loaded LOG turns PATTERN QUERY ROUNDS\n");
        return 2;
    }
    const int rounds = std::atoi(argv[argc - 1]);
    try {
        const auto log = veltrace::LogIndex::load(argv[1]);
        if (mode == "turns") {
            return turns(log, argv[3], argv[4], rounds);
        }
        const veltrace::TextMatcher matcher(veltrace::SearchPattern{argv[3], true, false});
        if (mode == "find") {
            std::size_t found = SIZE_MAX;
            const double ms = medianMilliseconds(rounds, [&] {
                const auto hit =
                    veltrace::findMessage(log, matcher, veltrace::MessageNumber(0), true);
                found = hit ? hit->message.value : SIZE_MAX;
            });
            std::printf("%.1f %zu\n", ms, found);
        } else if (mode == "filter") {
            std::size_t shown = 0;
            const double ms = medianMilliseconds(std::max(rounds, 1), [&] {
                shown = veltrace::filterMessages(log, matcher).size();
            });
            std::printf("%.1f %zu %zu\n", rounds > 0 ? ms : 0.0, shown, log.messageCount());
        } else if (mode == "query") {
            veltrace::QueryEvaluator query(veltrace::parseQuery(argv[3]), true);
            std::size_t shown = 0;
            const double ms = medianMilliseconds(
                std::max(rounds, 1), [&] { shown = veltrace::filterMessages(log, query).size(); });
            std::printf("%.1f %zu %zu\n", ms, shown, log.messageCount());
        } else {
            return 2;
        }
    } catch (const veltrace::Error& error) {
        std::fprintf(stderr, "veltrace-search-loaded: %s\n", error.what());
        return 1;
    }
    return 0;
}
