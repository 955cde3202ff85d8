/*
 * Implements the 1-based text operations on byte strings. Out-of-range positions and counts are
 * clamped or give an empty or unchanged result; none of these functions throws.
 */
#include "common/text_ops.h"

#include <algorithm>

namespace veltrace {

namespace {

bool isBlankOrControl(char c) {
    // Every byte 0 to 32 counts, so NUL, TAB, CR, LF and space are trimmed; the unsigned cast
    // keeps Latin-1 bytes above 127.
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

std::size_t textPos(std::string_view sub, std::string_view s) {
    if (sub.empty() || s.empty()) {
        return 0;
    }
    const auto at = s.find(sub);
    // Adding 1 turns the 0-based find into a 1-based position, leaving 0 for absent.
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string_view textCopy(std::string_view s, std::int64_t index, std::int64_t count) {
    index = std::max<std::int64_t>(index, 1);
    const auto size = static_cast<std::int64_t>(s.size());
    if (count < 1 || index > size) {
        return {};
    }
    // The count is cut to what remains: for size 5, index 4 and count 10 give min(10, 2) = 2
    // characters.
    return s.substr(static_cast<std::size_t>(index - 1),
                    static_cast<std::size_t>(std::min(count, size - index + 1)));
}

std::string textDelete(std::string_view s, std::int64_t index, std::int64_t count) {
    std::string result(s);
    const auto size = static_cast<std::int64_t>(s.size());
    // Unlike textCopy, an index below 1 is not raised to 1; it leaves s unchanged.
    if (index < 1 || index > size || count < 1) {
        return result;
    }
    result.erase(static_cast<std::size_t>(index - 1),
                 static_cast<std::size_t>(std::min(count, size - index + 1)));
    return result;
}

std::string_view textTrim(std::string_view s) {
    while (!s.empty() && isBlankOrControl(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlankOrControl(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string upperCase(std::string_view s) {
    std::string result(s);
    for (char& c : result) {
        // Only ASCII letters change; Latin-1 letters above 127 stay.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string_view fileNamePart(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace veltrace
