#include <algorithm>
#include <cstdio>
#include <initializer_list>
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
  index LOG          every entry of the message index, one per line: the line index
                     (from 0) of each message's marker line, then the end sentinel, the
                     number of lines of the log (an empty log prints 0)
  show LOG N         the panes of message N as one JSON object on one line:
                     {"top": [...], "middle": [...], "bottom": [...], "bottomShown": B}
                     each list holds the pane's lines without line ends, every byte
                     taken as a Latin-1 character and written as UTF-8
  link LOG RESULTS   the links between the lines of the script output RESULTS and the
                     messages: for each result line i "R<i>" TAB the message that choosing
                     it selects, then for each message j "M<j>" TAB the first result line
                     that choosing the message selects; "-" where there is none
  find [--ignore-case] [--regex] LOG PATTERN
                     the numbers (in list order) of the messages whose searched text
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
                     prefix; time:A the span A names, as precise as written, and
                     time:A..B a range of such spans on the log's own time line, which
                     runs on over midnight: a time more than 12 hours earlier than the
                     one before starts a day; either bound may be left out or carry the
                     day, D/hh:mm, the first day being 1; a message without a time lies
                     in none)
                     or #A..B, the messages numbered A to B (from 1). Example:
                     from:TE (msg:SETUP OR msg:CONNECT) -/^ *Digits/
  find --messages [--query] [--ignore-case] [--regex] LOG PATTERN
                     instead of the numbers, a log of the matching messages alone: the
                     lines of LOG before its first message, then each matching message's
                     lines as they stand in LOG, in list order; it opens in the viewer
                     with the same rows and panes for them
  stats [--query QUERY] [--csv] LOG
                     how many messages carry each value of each field of the summary
                     rows, as a query's field term sees it: one line per value, the
                     field's name (from, tei, p2-p5, m2-m5), TAB, the value, TAB, the
                     count; by field in the rows' order, then the most frequent first
                     (ties by value); empty fields are not counted. Then
                     "messages" TAB TAB the number of messages. With --query only the
                     messages for which QUERY holds; with --csv the same as CSV
                     (RFC 4180) under the header line field,value,count
  flow [--tei-lanes] [--hide-layer2] [--text] LOG FIRST COUNT
                     the message flow of messages FIRST to FIRST+COUNT-1 (fewer at the
                     end of the log) as an SVG document, the picture the viewer's window
                     shows for them: a lane per party, or with --tei-lanes per party and
                     TEI, as <g class="lane" data-name="...">, and each message as
                     <g class="message" data-message="N" data-index="N-1">; with
                     --hide-layer2 without the messages of layer 2 only; with --text one
                     line per message instead: time, sender -> receiver, label
  --help             this text
  --                 ends the options: a LOG or PATTERN after it may start with "--"

Messages and result lines are numbered from 1, as the viewer's status bar and Go to count
them; only the index command and the data-index attribute count from 0.

Exit status: 0 on success (also when find matches nothing), 1 when a file cannot be
read, a message is out of range, an expression or a query is invalid or PATTERN is empty, 2
for wrong arguments.
)";

struct Option {
    std::string_view name;
    bool* set;
    std::optional<std::string>* value = nullptr;  // for an option that takes the word after it
};

// The words after a command: its options (each of options, at most once each; one with a value
// followed by it), then exactly operandCount operands; "--" ends the options. None when the
// words are not that.
std::optional<std::vector<std::string>> parseCommand(const std::vector<std::string>& args,
                                                     std::initializer_list<Option> options,
                                                     std::size_t operandCount) {
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const Option& o) { return o.name == args[i]; });
        if (!optionsEnded && option != options.end()) {
            if (!option->value) {
                *option->set = true;
            } else if (++i < args.size()) {
                *option->value = args[i];
            } else {
                return std::nullopt;
            }
        } else if (!optionsEnded && args[i] == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && args[i].starts_with("--")) {
            return std::nullopt;
        } else {
            operands.push_back(args[i]);
        }
    }
    if (operands.size() != operandCount) {
        return std::nullopt;
    }
    return operands;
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
            bool ignoreCase = false;
            bool regularExpression = false;
            bool query = false;
            bool messages = false;
            const auto operands = parseCommand(args,
                                               {{"--ignore-case", &ignoreCase},
                                                {"--regex", &regularExpression},
                                                {"--query", &query},
                                                {"--messages", &messages}},
                                               2);
            if (!operands) {
                return usageError();
            }
            if (query && regularExpression) {
                return usageError();
            }
            const auto output = messages ? cli::FindOutput::Messages : cli::FindOutput::Numbers;
            if (query) {
                cli::printQueryMatches((*operands)[0], (*operands)[1], ignoreCase, stdout, output);
            } else {
                cli::printMatches((*operands)[0], (*operands)[1], ignoreCase, regularExpression,
                                  stdout, output);
            }
        } else if (!args.empty() && args[0] == "stats") {
            bool csv = false;
            std::optional<std::string> query;
            const auto operands =
                parseCommand(args, {{"--csv", &csv}, {"--query", nullptr, &query}}, 1);
            if (!operands) {
                return usageError();
            }
            cli::printStatistics((*operands)[0], query, csv, stdout);
        } else if (!args.empty() && args[0] == "flow") {
            cli::FlowCommandOptions options;
            const auto operands = parseCommand(args,
                                               {{"--tei-lanes", &options.teiLanes},
                                                {"--hide-layer2", &options.hideLayer2},
                                                {"--text", &options.text}},
                                               3);
            if (!operands) {
                return usageError();
            }
            cli::printFlow((*operands)[0], (*operands)[1], (*operands)[2], options, stdout);
        } else {
            return usageError();
        }
    } catch (const veltrace::cli::ArgumentError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "veltrace-cli: %s\n", error.what());
        return 2;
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
