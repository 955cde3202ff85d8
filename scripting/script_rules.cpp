/*
 * Builds the texts that the script dialog and the script run need from plain strings: the
 * shell-quoted gawk line of the batch file, proposed and completed script names, a new script's
 * header, and the warnings after a failed run. Each function works only on its arguments, so they
 * share no state and may be called in any order.
 */
#include "scripting/script_rules.h"

#include <cstdint>

#include "common/line_list.h"
#include "common/text_ops.h"

namespace veltrace {

namespace {

constexpr int kLastProposalNumber = 99;
constexpr std::size_t kShownErrorLines = 20;

}  // namespace

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // The quote closes the quoted run, adds an escaped quote and opens a new run: it's
            // becomes 'it'\''s', which the shell reads as the single word it's.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string batchLine(std::string_view scriptName, std::string_view logPath,
                      std::string_view outputPath) {
    return "gawk -f " + shellQuoted("./" + std::string(scriptName)) + " " + shellQuoted(logPath) +
           "  >  " + shellQuoted(outputPath);
}

std::string batchFileText(std::string_view scriptName, std::string_view logPath,
                          std::string_view outputPath) {
    return batchLine(scriptName, logPath, outputPath) + "\n";
}

std::string proposedScriptName(const std::vector<std::string>& listedNames) {
    const std::string listText = joinLines(listedNames);
    std::string candidate;
    // The loop breaks at the first free number; when none is free it ends with candidate still
    // holding script99.awk.
    for (int n = 1; n <= kLastProposalNumber; ++n) {
        candidate = "script" + std::to_string(n) + ".awk";
        // textPos gives 0 when candidate is not found in the joined names; a name that only
        // contains the candidate, such as myscript1.awk, still counts as taken.
        if (textPos(candidate, listText) == 0) {
            break;
        }
    }
    return candidate;
}

std::string scriptFileName(std::string_view enteredName) {
    // The signed values keep length - 3 from wrapping for names shorter than three characters.
    // With "x.awk", ".awk" is found at 2 and 2 < 5 - 3 is false, so nothing is added; with "test"
    // it is 0 < 1, which gives "test.awk".
    const auto extensionAt = static_cast<std::int64_t>(textPos(".awk", enteredName));
    const auto length = static_cast<std::int64_t>(enteredName.size());
    std::string name(enteredName);
    if (extensionAt < length - 3) {
        name += ".awk";
    }
    return name;
}

std::string newScriptText(std::string_view date, std::string_view time) {
    std::string text = "# AWK-Script, created: ";
    text += date;
    text += "   ";
    text += time;
    text += "\n\n\n";
    return text;
}

std::string resultGoneText(std::string_view outputPath) {
    return "The output file " + std::string(outputPath) +
           " was cut short by another program: the result is gone. Run the script again.";
}

std::string resultSaveName(std::string_view logPath) {
    return std::string(fileNamePart(logPath)) + "_awkresult.txt";
}

std::string runFailureText(std::string_view scriptName, std::optional<int> exitStatus) {
    const std::string script = "The Awk script " + std::string(scriptName);
    if (!exitStatus) {
        return script + " was ended by a signal.";
    }
    if (*exitStatus != 0) {
        return script + " ended with exit status " + std::to_string(*exitStatus) + ".";
    }
    return script + " reported errors.";
}

std::string shownErrorOutput(std::string_view errorOutput) {
    const auto lines = splitLineViews(errorOutput);
    std::string text;
    // At most kShownErrorLines lines are copied, each followed by LF, and a line of "..." marks
    // that more were cut off.
    for (std::size_t i = 0; i < lines.size() && i < kShownErrorLines; ++i) {
        text += lines[i];
        text += '\n';
    }
    if (lines.size() > kShownErrorLines) {
        text += "...\n";
    }
    // The final LF is dropped so the warning does not end in an empty line; empty error output
    // stays empty.
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}

std::string folderErrorText(std::string_view folder, int errorNumber) {
    return "E/A-Fehler " + std::to_string(errorNumber) + " (" + std::string(folder) + ")";
}

}  // namespace veltrace
