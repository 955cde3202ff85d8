// veltrace-search-loaded: times the viewer's searches on a log loaded once, the load left out:
// Find Next from the first message down to the first match, and the filter of the whole log.
//
//   veltrace-search-loaded LOG find PATTERN ROUNDS     median ms of Find Next, and the message
//   veltrace-search-loaded LOG filter PATTERN ROUNDS   median ms of the filter, and its count
//   veltrace-search-loaded LOG filter PATTERN 0        one filter, untimed, for a memory count
//   veltrace-search-loaded LOG query QUERY ROUNDS      median ms of the filter on a query, and
//                                                      its count

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "Usage: veltrace-search-loaded LOG find|filter|query PATTERN ROUNDS\n");
        return 2;
    }
    const std::string mode = argv[2];
    const int rounds = std::atoi(argv[4]);
    try {
        const auto log = veltrace::LogIndex::load(argv[1]);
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
