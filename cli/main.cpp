#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "common/error.h"

namespace {

constexpr std::string_view kUsage = R"(Usage: veltrace-cli COMMAND ARGUMENTS

Reads a K1205 log in the long ASCII format and prints what the Veltrace viewer shows.

Commands:
  rows LOG           every summary row of the message list, in list order: its 131
                     bytes as they stand (8-bit, not re-encoded), then LF
  index LOG          every entry of the message index, one per line: the line number
                     (from 0) of each message's marker line, then the end sentinel, the
                     number of lines of the log (an empty log prints 0)
  show LOG N         the panes of row N (from 0) as one JSON object on one line:
                     {"top": [...], "middle": [...], "bottom": [...], "bottomShown": B}
                     each list holds the pane's lines without line ends, every byte
                     taken as a Latin-1 character and written as UTF-8
  link LOG RESULTS   the links between the lines of the script output RESULTS and the
                     messages: for each result line i "R<i>" TAB the row that choosing
                     it selects, then for each row j "M<j>" TAB the first result line
                     that choosing the row selects; "-" where there is none
  find [--ignore-case] [--regex] LOG PATTERN
                     the rows (from 0, in list order) of the messages whose searched text
                     matches PATTERN, one per line; nothing when none matches. A message's
                     searched text is its summary line and the lines its panes show, each
                     line on its own, matched as bytes: PATTERN occurs in the line, or with
                     --regex the line matches the Perl-compatible expression PATTERN.
                     --ignore-case compares A-Z and the Latin-1 letters without regard to
                     case
  find --query [--ignore-case] LOG QUERY
                     the same for the messages for which QUERY holds. Terms, blank
                     separated, are joined by AND (or nothing), OR and NOT (NOT binds
                     tightest, then AND, then OR); "-" before a term or "(" is NOT and
                     parentheses group. A term is a word or a "phrase" (\" and \\
                     inside) that some searched line contains, a /regular expression/
                     (\/ for a slash) that some searched line matches, a field of the
                     summary row NAME:VALUE (from, tei, p2-p5, m2-m5, proto for any
                     protocol, msg for any message, time; trimmed, any case; VALUE* a
                     prefix; time:A..B a range of times, either bound may be left out)
                     or #A..B, the messages numbered A to B (from 1). Example:
                     from:TE (msg:SETUP OR msg:CONNECT) -/^ *Digits/
  flow [--tei-lanes] [--hide-layer2] [--text] LOG FIRST COUNT
                     the message flow of rows FIRST to FIRST+COUNT-1 (fewer at the end
                     of the log) as an SVG document: a lane per party, or with
                     --tei-lanes per party and TEI, as <g class="lane" data-name="...">,
                     and each message as <g class="message" data-row="N">; with
                     --hide-layer2 without the messages of layer 2 only; with --text one
                     line per message instead: time, sender -> receiver, label
  --help             this text

Exit status: 0 on success (also when find matches nothing), 1 when a file cannot be
read, a row is out of range, an expression or a query is invalid or PATTERN is empty, 2 for
wrong arguments.
)";

struct FindArguments {
    bool ignoreCase = false;
    bool regularExpression = false;
    bool query = false;
    std::vector<std::string> operands;
};

// The words after "find": its options, then LOG and PATTERN; "--" ends the options.
std::optional<FindArguments> parseFind(const std::vector<std::string>& args) {
    FindArguments find;
    bool options = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (options && args[i] == "--ignore-case") {
            find.ignoreCase = true;
        } else if (options && args[i] == "--regex") {
            find.regularExpression = true;
        } else if (options && args[i] == "--query") {
            find.query = true;
        } else if (options && args[i] == "--") {
            options = false;
        } else if (options && args[i].starts_with("--")) {
            return std::nullopt;
        } else {
            find.operands.push_back(args[i]);
        }
    }
    if (find.operands.size() != 2 || (find.query && find.regularExpression)) {
        return std::nullopt;
    }
    return find;
}

int usageError() {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return 0;
    }
    static char outputBuffer[1 << 20];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    try {
        namespace cli = veltrace::cli;
        if (args.size() == 2 && args[0] == "rows") {
            cli::printRows(args[1], stdout);
        } else if (args.size() == 2 && args[0] == "index") {
            cli::printIndex(args[1], stdout);
        } else if (args.size() == 3 && args[0] == "show") {
            cli::printMessage(args[1], args[2], stdout);
        } else if (args.size() == 3 && args[0] == "link") {
            cli::printLinks(args[1], args[2], stdout);
        } else if (!args.empty() && args[0] == "find") {
            const auto find = parseFind(args);
            if (!find) {
                return usageError();
            }
            if (find->query) {
                cli::printQueryMatches(find->operands[0], find->operands[1], find->ignoreCase,
                                       stdout);
            } else {
                cli::printMatches(find->operands[0], find->operands[1], find->ignoreCase,
                                  find->regularExpression, stdout);
            }
        } else if (!args.empty() && args[0] == "flow") {
            cli::FlowCommandOptions options;
            std::vector<std::string> operands;
            for (std::size_t i = 1; i < args.size(); ++i) {
                if (args[i] == "--tei-lanes") {
                    options.teiLanes = true;
                } else if (args[i] == "--hide-layer2") {
                    options.hideLayer2 = true;
                } else if (args[i] == "--text") {
                    options.text = true;
                } else {
                    operands.push_back(args[i]);
                }
            }
            if (operands.size() != 3) {
                return usageError();
            }
            cli::printFlow(operands[0], operands[1], operands[2], options, stdout);
        } else {
            return usageError();
        }
    } catch (const veltrace::Error& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "veltrace-cli: %s\n", error.what());
        return 1;
    }
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "veltrace-cli: cannot write the output\n");
        return 1;
    }
    return 0;
}
