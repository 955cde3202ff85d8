#pragma once

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace veltrace::testing {

// The bundled sample log with every summary line's time moved on by 11:55, so that it runs from
// 23:58:40.118 over midnight to 00:04:12.001.
inline std::string midnightLog(const std::string& samplePath) {
    std::ostringstream read;
    read << std::ifstream(samplePath, std::ios::binary).rdbuf();
    std::string text = read.str();
    auto digits = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    auto isDigit = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    for (std::size_t line = 0; line != std::string::npos && line + 10 < text.size();
         line = text.find('\n', line) == std::string::npos ? std::string::npos
                                                           : text.find('\n', line) + 1) {
        // A summary line's time "hh:mm:ss." follows its first character, which no row shows.
        const std::size_t t = line + 1;
        if (text[line] == '\r' || text[line] == '\n' || !isDigit(t) || !isDigit(t + 1) ||
            text[t + 2] != ':' || text[t + 5] != ':' || text[t + 8] != '.') {
            continue;
        }
        const int minutes = (digits(t) * 60 + digits(t + 3) + 11 * 60 + 55) % (24 * 60);
        char moved[8];
        std::snprintf(moved, sizeof moved, "%02d:%02d", minutes / 60, minutes % 60);
        text.replace(t, 5, moved);
    }
    return text;
}

// What time terms answer on the midnight log: how many messages, the first and the last (shown
// numbers, from 1).
struct MidnightRange {
    const char* query;
    std::size_t count;
    std::size_t first;
    std::size_t last;
};

inline constexpr MidnightRange kMidnightRanges[] = {
    {"time:23:59:31.006..", 45, 22, 66},
    {"time:2/00:01:03..", 25, 42, 66},
    {"time:..23:59:59", 29, 1, 29},
    {"time:..00:01", 47, 1, 47},  // takes in 00:01:59.999
    {"time:23:59..00:01", 32, 16, 47},
    {"time:23:58..", 66, 1, 66},  // the minute the log starts in
    {"time:1/23:58..1/23:58:59.999", 15, 1, 15},
    {"time:00:00", 12, 30, 41},
    {"time:2/00:00", 12, 30, 41},
    {"time:1/00:00", 0, 0, 0},
    {"time:00:03..00:02", 15, 52, 66},  // runs into the next day
    {"time:..", 66, 1, 66},
};

}  // namespace veltrace::testing
