#pragma once

#include <string>
#include <string_view>
#include <vector>

// Line lists: file contents, result lines and pane texts as ordered lists of lines.
namespace veltrace {

using LineList = std::vector<std::string>;

// The lines of text: a line ends at CR, LF or CR LF and the text ends at its first NUL.
std::vector<std::string_view> splitLineViews(std::string_view text);
LineList splitLines(std::string_view text);

// Every line, the last included, followed by LF.
std::string joinLines(const LineList& lines);

// Reads a whole file as a line list; fails with the file-open error naming path.
LineList loadLineList(const std::string& path);

// Writes the joined lines, replacing the file; fails with the file-create error naming path.
void saveLineList(const std::string& path, const LineList& lines);

}  // namespace veltrace
