#include "log/search/required_literal.h"

#include <cctype>

namespace veltrace {

namespace {

bool isAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool isLineEndOrNul(char c) {
    return c == '\r' || c == '\n' || c == '\0';
}

// Escapes of a letter that stand for one item and take no argument after them.
constexpr std::string_view kSimpleEscapes = "dDsSwWhHvVRXbBAzZGKntrfea";

// What may follow "(?" in a group that sets no options: non-capturing, look-arounds, named
// groups, atomic groups and branch resets.
constexpr std::string_view kPlainGroupKinds = ":=!<>|";

// The length of a named class such as "[:alpha:]" or "[:^digit:]" at the start of text, or 0.
std::size_t posixClassLength(std::string_view text) {
    if (text.substr(0, 2) != "[:") {
        return 0;
    }
    std::size_t i = 2;
    if (i < text.size() && text[i] == '^') {
        ++i;
    }
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) != 0) {
        ++i;
    }
    return text.substr(i, 2) == ":]" ? i + 2 : 0;
}

// The position after the character class that starts at "[" at begin, or npos.
std::size_t skipClass(std::string_view text, std::size_t begin) {
    std::size_t i = begin + 1;
    if (i < text.size() && text[i] == '^') {
        ++i;
    }
    if (i < text.size() && text[i] == ']') {
        ++i;  // a leading "]" is a member
    }
    while (i < text.size()) {
        if (text[i] == '\\') {
            i += 2;
        } else if (const std::size_t named = posixClassLength(text.substr(i)); named != 0) {
            i += named;
        } else if (text[i] == ']') {
            return i + 1;
        } else {
            ++i;
        }
    }
    return std::string_view::npos;
}

// The position after the group that starts at "(" at begin, or npos.
std::size_t skipGroup(std::string_view text, std::size_t begin) {
    int depth = 0;
    std::size_t i = begin;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            i += 2;
        } else if (c == '[') {
            i = skipClass(text, i);
            if (i == std::string_view::npos) {
                return i;
            }
        } else {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            ++i;
            if (depth == 0) {
                return i;
            }
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::string requiredLiteral(std::string_view text) {
    // Anything that changes how the characters read, or lets a match end or skip ahead early,
    // anywhere in the text: no literal.
    if (text.find("\\Q") != std::string_view::npos || text.find("(*") != std::string_view::npos) {
        return {};
    }
    for (std::size_t at = text.find("(?"); at != std::string_view::npos;
         at = text.find("(?", at + 1)) {
        if (at + 2 >= text.size() ||
            kPlainGroupKinds.find(text[at + 2]) == std::string_view::npos) {
            return {};
        }
    }
    std::string best;
    std::string run;
    const auto endRun = [&] {
        if (run.size() > best.size()) {
            best = run;
        }
        run.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        switch (c) {
            case '|':
                return {};
            case '*':
            case '+':
            case '?':
                // The character before is optional or repeated: it is not part of the run.
                if (!run.empty()) {
                    run.pop_back();
                }
                endRun();
                ++i;
                break;
            case '{': {
                if (!run.empty()) {
                    run.pop_back();
                }
                endRun();
                const std::size_t close = text.find('}', i);
                if (close == std::string_view::npos) {
                    return {};
                }
                i = close + 1;
                break;
            }
            case '(':
            case '[':
                endRun();
                i = c == '(' ? skipGroup(text, i) : skipClass(text, i);
                if (i == std::string_view::npos) {
                    return {};
                }
                break;
            case '^':
            case '$':
            case '.':
            case ')':
                endRun();
                ++i;
                break;
            case '\\': {
                if (i + 1 >= text.size()) {
                    return {};
                }
                const char escaped = text[i + 1];
                if (isLineEndOrNul(escaped)) {
                    endRun();
                } else if (isAlnum(escaped)) {
                    if (kSimpleEscapes.find(escaped) == std::string_view::npos) {
                        return {};  // an escape with an argument, a back reference or a code
                    }
                    endRun();
                } else {
                    run += escaped;
                }
                i += 2;
                break;
            }
            default:
                if (isLineEndOrNul(c)) {
                    endRun();
                } else {
                    run += c;
                }
                ++i;
        }
    }
    endRun();
    return best;
}

}  // namespace veltrace
