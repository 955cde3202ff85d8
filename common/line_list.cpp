/*
 * Splits text into lines and joins them back, and loads and saves files as line lists. A split
 * then join turns CR and CR LF breaks into LF and drops everything from the first NUL.
 */
#include "common/line_list.h"

#include "common/file_io.h"
#include "common/line_scanner.h"

namespace veltrace {

std::vector<std::string_view> splitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    const char* const end = text.data() + text.size();
    // A NUL where a line would start ends the text without a further, empty line.
    for (const char* line = text.data(); line < end && *line != '\0';) {
        const char* lineEnd = findLineEndOrNul(line, end);
        lines.emplace_back(line, static_cast<std::size_t>(lineEnd - line));
        if (lineEnd == end || *lineEnd == '\0') {
            break;
        }
        // CR LF counts as one break, and a lone CR or LF as one: "a\n\nb" gives "a", "", "b",
        // while "a\r\nb\n" gives "a", "b" with no empty last line.
        line = lineEnd + (lineEnd[0] == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n' ? 2 : 1);
    }
    return lines;
}

// The views are copied into strings, since the text they point into may be a temporary, as in
// loadLineList.
LineList splitLines(std::string_view text) {
    const auto views = splitLineViews(text);
    return LineList(views.begin(), views.end());
}

std::string joinLines(const LineList& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) {
        // One extra byte per line for its LF, so the reserve is exact.
        size += line.size() + 1;
    }
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

LineList loadLineList(const std::string& path) {
    return splitLines(readWholeFile(path));
}

void saveLineList(const std::string& path, const LineList& lines) {
    writeWholeFile(path, joinLines(lines));
}

}  // namespace veltrace
