#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrace {

// A pane shows at most this many characters of a line; a longer line is cut there and marked.
inline constexpr std::size_t kShownLineLength = 100000;

// The mark after a cut line, in UTF-8: "… [line cut: 52,428,800 characters]".
std::string lineCutNote(std::uint64_t fullLength);

// Splits a text that arrives in pieces into lines as splitLineViews does (the text holds no
// NUL), keeping of each line only its first kShownLineLength characters, with its full length and
// whether it opens a protocol layer, so that a line of any length costs little memory.
class CutLineSplitter {
public:
    struct Line {
        std::size_t keptAt;  // where the kept characters start in kept()
        std::size_t keptSize;
        std::uint64_t length;
        bool opensLayer;
    };

    void add(std::string_view piece);
    void finish();

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<char>& kept() { return kept_; }

private:
    void extendLine(std::string_view part);
    void endLine();

    std::vector<Line> lines_;
    std::vector<char> kept_;
    bool inLine_ = false;
    bool afterCr_ = false;
    bool holdsLayerMark_ = false;  // "(=" or " (RL)" seen in the current line
    std::string tail_;             // the current line's last few characters
};

}  // namespace veltrace
