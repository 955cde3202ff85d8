// veltrace-colour-rows: times the colour rules on the rows a list page shows, the log loaded
// once: pages spread over the whole log, each coloured from nothing (as after a jump) and then
// again (as a repaint, from what was kept).
//
//   veltrace-colour-rows LOG PAGES [QUERY...]   the defaults, then each QUERY as one more rule
//                                               in front of them; per page of 40 rows the
//                                               median microseconds of the first colouring and
//                                               of a repaint, and the coloured rows; then the
//                                               time to sweep the colours of every message, in
//                                               steps of 20 ms as the overview's sweep does

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/error.h"
#include "log/index/log_index.h"
#include "log/search/colour_rules.h"

namespace {

constexpr std::size_t kPageRows = 40;

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

void timePages(const veltrace::LogIndex& log, const std::vector<veltrace::ColourRule>& rules,
               std::size_t pages, const char* name) {
    veltrace::RowColouring colouring;
    colouring.setRules(rules);
    // The coloured rows of the page that starts at top.
    auto colourPage = [&](std::size_t top) {
        std::size_t coloured = 0;
        for (std::size_t row = top; row < top + kPageRows; ++row) {
            coloured += colouring.colourOf(log, veltrace::MessageNumber(row)) ? 1 : 0;
        }
        return coloured;
    };
    auto timed = [](std::vector<double>& times, const auto& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    };
    std::vector<double> first;
    std::vector<double> again;
    std::size_t coloured = 0;
    const std::size_t count = log.messageCount();
    for (std::size_t page = 0; page < pages && count > kPageRows; ++page) {
        const std::size_t top = (count - kPageRows) * page / std::max<std::size_t>(pages - 1, 1);
        timed(first, [&] { coloured += colourPage(top); });
        timed(again, [&] { colourPage(top); });
    }
    std::printf("%s\tfirst %.0f us\trepaint %.1f us\tcoloured %zu of %zu rows\n", name,
                median(first), median(again), coloured, pages * kPageRows);
}

void timeSweep(const veltrace::LogIndex& log, const std::vector<veltrace::ColourRule>& rules,
               const char* name) {
    using Clock = std::chrono::steady_clock;
    veltrace::RowColouring colouring;
    colouring.setRules(rules);
    const auto start = Clock::now();
    std::size_t steps = 1;
    for (auto step = start; !colouring.sweep(
             log, [&step] { return Clock::now() - step < std::chrono::milliseconds(20); });
         step = Clock::now()) {
        ++steps;
    }
    std::size_t coloured = 0;
    for (std::size_t message = 0; message < log.messageCount(); ++message) {
        coloured += colouring.knownColourOf(veltrace::MessageNumber(message)) ? 1 : 0;
    }
    std::printf("%s\tsweep %.3f s in %zu steps\tcoloured %zu of %zu messages\n", name,
                std::chrono::duration<double>(Clock::now() - start).count(), steps, coloured,
                log.messageCount());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: veltrace-colour-rows LOG PAGES [QUERY...]\n");
        return 2;
    }
    try {
        const veltrace::LogIndex log = veltrace::LogIndex::load(argv[1]);
        const auto pages = static_cast<std::size_t>(std::strtoull(argv[2], nullptr, 10));
        const std::vector<veltrace::ColourRule> defaults = veltrace::defaultColourRules();
        timePages(log, defaults, pages, "defaults");
        timeSweep(log, defaults, "defaults");
        for (int i = 3; i < argc; ++i) {
            std::vector<veltrace::ColourRule> rules{{argv[i], 0x0000ff, true}};
            rules.insert(rules.end(), defaults.begin(), defaults.end());
            timePages(log, rules, pages, argv[i]);
            timeSweep(log, rules, argv[i]);
        }
    } catch (const veltrace::Error& error) {
        std::fprintf(stderr, "veltrace-colour-rows: %s\n", error.what());
        return 1;
    }
    return 0;
}
