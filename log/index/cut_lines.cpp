/*
 * Splits text that arrives in pieces into lines. Each line keeps at most kShownLineLength bytes in
 * one shared buffer, along with its full length, and a note is formatted for cut lines. add finds
 * the line ends in each piece. extendLine grows the open line across pieces and watches for layer
 * marks. endLine decides whether the line opens a layer. finish closes a last line that has no
 * line end.
 */
#include "log/index/cut_lines.h"

#include <algorithm>

#include "common/line_scanner.h"

namespace veltrace {

namespace {

constexpr std::string_view kLayerMarks[] = {"(=", " (RL)"};
constexpr std::size_t kLongestMark = 5;

bool holdsLayerMark(std::string_view text) {
    return std::any_of(std::begin(kLayerMarks), std::end(kLayerMarks),
                       [&](std::string_view mark) { return text.find(mark) != text.npos; });
}

}  // namespace

std::string lineCutNote(std::uint64_t fullLength) {
    std::string digits = std::to_string(fullLength);
    // Commas go in from the right every three digits. For 52428800 (8 digits), one goes in at
    // index 5 and then one at 2, giving 52,428,800.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), ",");
    }
    return "\u2026 [line cut: " + digits + " characters]";
}

void CutLineSplitter::extendLine(std::string_view part) {
    if (!inLine_) {
        inLine_ = true;
        holdsLayerMark_ = false;
        tail_.clear();
        lines_.push_back({kept_.size(), 0, 0, false});
    }
    Line& line = lines_.back();
    const std::size_t room = kShownLineLength - line.keptSize;
    const std::size_t keep = std::min(room, part.size());
    kept_.insert(kept_.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(keep));
    line.keptSize += keep;
    line.length += part.size();
    if (!holdsLayerMark_) {
        // A mark may lie across two pieces: the line's last characters so far go with the new ones.
        constexpr std::size_t kTail = kLongestMark - 1;
        // The up to four characters kept from earlier pieces, joined to the new piece's first
        // four, cover any five-character mark split across the boundary.
        const std::string across = tail_ + std::string(part.substr(0, kTail));
        holdsLayerMark_ = holdsLayerMark(across) || holdsLayerMark(part);
        if (part.size() >= kTail) {
            tail_.assign(part.substr(part.size() - kTail));
        } else {
            tail_.append(part);
            tail_.erase(0, tail_.size() > kTail ? tail_.size() - kTail : 0);
        }
    }
}

void CutLineSplitter::endLine() {
    Line& line = lines_.back();
    const std::string_view kept(kept_.data() + line.keptAt, line.keptSize);
    // A line longer than 11 characters has kept at least 12, so kept[10] is in range.
    line.opensLayer = line.length > 11 && kept[10] != '|' && holdsLayerMark_;
    inLine_ = false;
}

void CutLineSplitter::add(std::string_view piece) {
    const char* p = piece.data();
    const char* const end = p + piece.size();
    while (p < end) {
        if (afterCr_) {
            afterCr_ = false;
            if (*p == '\n') {
                ++p;
                continue;
            }
        }
        const char* lineEnd = findLineEndOrNul(p, end);
        extendLine(std::string_view(p, static_cast<std::size_t>(lineEnd - p)));
        if (lineEnd == end) {
            return;
        }
        endLine();
        // A CR ends its line. An LF that follows it, even at the start of the next piece, is
        // skipped as part of the same CRLF.
        afterCr_ = *lineEnd == '\r';
        p = lineEnd + 1;
    }
}

void CutLineSplitter::finish() {
    if (inLine_) {
        endLine();
    }
}

}  // namespace veltrace
