#include "common/line_list.h"

#include "common/file_io.h"
#include "common/line_scanner.h"

namespace veltrace {

std::vector<std::string_view> splitLineViews(std::string_view text) {
    std::vector<std::string_view> lines;
    LineScanner scanner(
        [&](const ScannedLine& line) { lines.push_back(text.substr(line.start, line.length())); });
    scanner.feed(text.data(), text.size());
    scanner.finish();
    return lines;
}

LineList splitLines(std::string_view text) {
    const auto views = splitLineViews(text);
    return LineList(views.begin(), views.end());
}

std::string joinLines(const LineList& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) {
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
