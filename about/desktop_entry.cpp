/*
 * Turns a desktop file's text into a command template in three steps: execValue finds the raw Exec
 * value, unescapeValue undoes its string escapes, and rewriteFieldCodes turns the field codes into
 * "%1" or drops them. mailCommandTemplate runs them in that order, so field codes are read from
 * the unescaped text.
 */
#include "about/desktop_entry.h"

#include <optional>

#include "common/line_list.h"
#include "common/text_ops.h"

namespace veltrace {

namespace {

// Works on trimmed lines. A header line switches inEntryGroup on only for "[Desktop Entry]", so an
// Exec key in any other group is passed over. The first Exec in that group wins. The returned view
// points into text and lives only as long as it does.
std::optional<std::string_view> execValue(std::string_view text) {
    bool inEntryGroup = false;
    for (const std::string_view rawLine : splitLineViews(text)) {
        const std::string_view line = textTrim(rawLine);
        if (line.starts_with('[')) {
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inEntryGroup || equals == std::string_view::npos) {
            continue;
        }
        if (textTrim(line.substr(0, equals)) == "Exec") {
            return textTrim(line.substr(equals + 1));
        }
    }
    return std::nullopt;
}

// The escapes of a desktop file's string values: \s, \n, \t, \r and \\.
std::string unescapeValue(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end is kept as it is. Any other escaped character loses its
        // backslash. Example: "a\sb\\c" becomes "a b\c".
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (const char escaped = value[++i]) {
            case 's':
                text += ' ';
                break;
            case 'n':
                text += '\n';
                break;
            case 't':
                text += '\t';
                break;
            case 'r':
                text += '\r';
                break;
            default:
                text += escaped;
                break;
        }
    }
    return text;
}

std::string rewriteFieldCodes(std::string_view exec) {
    std::string command;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        // Example: "mail %U %f %%x" becomes "mail %1  %x". %U turns into %1, %f vanishes but
        // leaves its blanks, and %% turns into %. A '%' at the very end is kept.
        if (exec[i] != '%' || i + 1 == exec.size()) {
            command += exec[i];
            continue;
        }
        const char code = exec[++i];
        if (code == '%') {
            command += '%';
        } else if (code == 'u' || code == 'U') {
            command += "%1";
        }
    }
    return command;
}

}  // namespace

std::string mailCommandTemplate(std::string_view desktopFileText) {
    const auto exec = execValue(desktopFileText);
    return exec ? rewriteFieldCodes(unescapeValue(*exec)) : std::string();
}

}  // namespace veltrace
