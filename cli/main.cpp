/*
 * Runs the command-line tool: the first word picks the command, and the words after it are checked
 * either by their total count or by parseCommand. The work then goes to the print functions of
 * veltrace::cli, with stdout as the output. stdout gets a 1 MiB full buffer before any command
 * runs, so the buffered output is flushed before each error message goes to stderr, and once more,
 * checked, at the end. Exceptions are mapped to exit statuses by type: ArgumentError gives 2,
 * while FileOpenError and any other veltrace::Error give 1. A usage error returns 2 without
 * throwing.
 */
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/pattern_argument.h"
#include "common/error.h"

namespace {

// Printed whole to stdout for --help with status 0, and to stderr with status 2 whenever the words
// after the command do not fit it.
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
  find [--ignore-case] [--regex] [--bytes] LOG PATTERN
                     the numbers (in list order) of the messages whose searched text
                     matches PATTERN, one per line; nothing when none matches. A message's
                     searched text is its summary line and the lines its panes show, each
                     line on its own, matched as bytes: PATTERN occurs in the line, or with
                     --regex the line matches the Perl-compatible expression PATTERN.
                     --ignore-case compares A-Z and the Latin-1 letters without regard to
                     case
  find --query [--ignore-case] [--bytes] LOG QUERY
                     the same for the messages for which QUERY holds. Terms, blank
                     separated, are joined by AND (or nothing), OR and NOT, in any case,
                     or &&, || and ! (NOT binds tightest, then AND, then OR); "-" before
                     a term or "(" is NOT and parentheses group. A term is a word or a
                     "phrase" (\" and \\ inside; a phrase is the words themselves, even
                     AND) that some searched line contains, a /regular expression/ (\/
                     for a slash) that some searched line matches, a field of the summary
                     row NAME:VALUE (NAME in any case: from, tei, p2-p5, m2-m5, proto for
                     any protocol, msg for any message, time; trimmed, any case; VALUE* a
                     prefix; NAME:V1,V2 any of the values; tei compares as a number:
                     tei:64..127, tei:>64, tei:<=63, either bound of A..B may be left
                     out; time:A the span A names, as precise as written, and
                     time:A..B a range of such spans on the log's own time line, which
                     runs on over midnight: a time more than 12 hours earlier than the
                     one before starts a day; either bound may be left out or carry the
                     day, D/hh:mm, the first day being 1; a message without a time lies
                     in none) or
                     #A..B, the messages numbered A to B (from 1; #A.. and #..B open),
                     or call:N or call:A..B, the messages of the calls so numbered by
                     the calls command; call.state:STATE those of the calls in that
                     state (setup, ringing, "in call", completed, rejected, cancelled,
                     unknown), call.cause:N (or A..B) those of the calls cleared with
                     that cause, call.unanswered_after:S those of the calls whose
                     SETUP had no ALERTING, CONNECT or clearing within S seconds.
                     A query is invalid, with the offset of its fault, where a NAME: of
                     letters and digits names no field (12:04 and FC:FF are plain words),
                     an operator has no term, a range ends before it starts (#20..10), a
                     number is expected and missing, or parentheses and NOTs nest more
                     than 256 deep. Example:
                     from:TE (msg:SETUP OR msg:CONNECT) -/^ *Digits/
  find --messages [--query] [--ignore-case] [--regex] [--bytes] LOG PATTERN
                     instead of the numbers, a log of the matching messages alone: the
                     lines of LOG before its first message, then each matching message's
                     lines as they stand in LOG (8-bit, not re-encoded), in list order;
                     it opens in the viewer with the same rows and panes for them
  stats [--query QUERY] [--bytes] [--csv] LOG
                     how many messages carry each value of each field of the summary
                     rows, as a query's field term sees it: one line per value, the
                     field's name (from, tei, p2-p5, m2-m5), TAB, the value, TAB, the
                     count; by field in the rows' order, then the most frequent first
                     (ties by value); empty fields are not counted. Then
                     "messages" TAB TAB the number of messages; values as they stand in
                     LOG (8-bit, not re-encoded). With --query only the messages for
                     which QUERY holds; with --csv the same as CSV (RFC 4180, UTF-8,
                     CR LF line ends) under the header line field,value,count
  calls [--csv] [--rules FILE] LOG
                     the calls of the log, one line per call under a heading line,
                     TAB separated (with --csv: CSV, RFC 4180, CR LF line ends), in UTF-8: call first last
                     messages start answer end answer_s talk_s duration_s setup_from tei
                     callref calling called state cause cause_text cleared_by; empty
                     where unknown. A message belongs to a call when a line its panes
                     show matches the key expression (by default "CallRef | 01 81": the
                     Q.931 call reference, its flag cleared, so both directions share
                     it; the dummy call reference belongs to none). Its layer 3 message
                     field makes the events: SETUP starts a call, ALERTING alerts,
                     CONNECT answers, DISCONNECT, RELEASE and RELEASE COMPLETE clear,
                     RELEASE COMPLETE ends it and frees the key. Other messages join
                     the open call of their key, or open a call that began before the
                     log (state unknown). first/last number the call's messages (from
                     1); start, answer and end are the Time fields of its first, first
                     answer and end (else last) messages; the spans are in seconds with
                     three decimals and count a time more than 12 hours earlier than the
                     one before as the next day. state is setup, ringing, in call,
                     completed, rejected, cancelled (cleared unanswered by the side that
                     started it) or unknown. --rules FILE takes the rules from a JSON
                     file such as the viewer's call-rules.json instead of the defaults
  problems [--csv] [--rules FILE] [--messages RULE] LOG
                     what went wrong in the log: for each enabled problem rule, in the
                     rules' order, a line in UTF-8 of its severity (error, warning or
                     note), TAB, its name, TAB, how many messages it holds for, TAB, the
                     numbers of the first ten of them, comma separated (with --csv: CSV,
                     RFC 4180, UTF-8, CR LF line ends, under the heading line
                     severity,rule,count,first). A rule holds for the messages for which
                     its condition, a QUERY as find --query takes it (such as
                     call.state:rejected), holds. The default rules: FCS not correct, the tester's marks N(S) err, N(R) err and
                     link reset, FRMR, REJ, DM and RNR frames, Q.931 STATUS, a clearing
                     cause other than 16 and 31, a SETUP without a called party number,
                     calls rejected, cancelled or unanswered after 4 s. --rules FILE
                     takes the rules from a JSON file such as the viewer's
                     problem-rules.json instead: {"rules": [{"name": ..., "severity":
                     ..., "enabled": true, "condition": ...}, ...]}. --messages RULE
                     prints instead every message number of the rule so named, one per
                     line (ASCII)
  flow [--tei-lanes] [--hide-layer2] [--text] LOG FIRST COUNT
                     the message flow of messages FIRST to FIRST+COUNT-1 (fewer at the
                     end of the log) as an SVG document in UTF-8, the picture the
                     viewer's window shows for them: a lane per party, or with
                     --tei-lanes per party and TEI, as <g class="lane" data-name="...">,
                     and each message as
                     <g class="message" data-message="N" data-index="N-1">; with
                     --hide-layer2 without the messages of layer 2 only; with --text one
                     line per message instead (UTF-8): time, sender -> receiver, label
  --help             this text
  --                 ends the options: a LOG or PATTERN after it may start with "--"

A log holds Latin-1 text. A PATTERN or QUERY that is valid UTF-8, as a terminal sends what is
typed, is taken as text and converted to Latin-1, as the viewer takes what is typed into it
('21°C' finds the bytes 32 31 B0 43); one that is no valid UTF-8 is taken as the Latin-1
bytes it is; with --bytes every PATTERN or QUERY is taken as the bytes it is. A character
beyond Latin-1 (such as €) occurs in no log: it is an error.

Messages and result lines are numbered from 1, as the viewer's status bar and Go to count
them; only the index command and the data-index attribute count from 0. What index, link
and find write without --messages is ASCII: numbers, "R", "M", "-", TAB and LF.

An expression is matched against each line with a bound on its work: on a line where it
needs more, find stops with "the expression is too costly on line N".

Exit status: 0 on success (also when find matches nothing), 1 when a file cannot be
read, LOG changed while it was read (it may grow meanwhile), a message is out of range, an
expression or a query is invalid, an expression is too costly, PATTERN is empty or holds a
character beyond Latin-1, 2 for wrong arguments, problem rules that are invalid or cannot
be read, or a RULE that names no enabled rule.
)";

// One option a command accepts: a flag sets *set to true, while an option with a value leaves set
// null and stores the next word in *value.
struct Option {
    std::string_view name;
    // Dereferenced only when value is null, so it may be null for an option that takes a value.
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
    // Starts at 1 because args[0] is the command name; i is also advanced inside the loop to
    // consume an option's value.
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Options match by exact name only, so a form such as '--regex=x' is not an option and
        // falls to the '--' prefix check below.
        const auto option = std::find_if(options.begin(), options.end(),
                                         [&](const Option& o) { return o.name == args[i]; });
        // After '--' every word is an operand even when it names an option: 'find -- LOG --regex'
        // gives the operands LOG and --regex.
        if (!optionsEnded && option != options.end()) {
            if (!option->value) {
                *option->set = true;
            } else if (++i < args.size()) {
                *option->value = args[i];
            } else {
                // A value option as the last word has nothing to take, so the words do not fit.
                return std::nullopt;
            }
        } else if (!optionsEnded && args[i] == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && args[i].starts_with("--")) {
            // Any other word beginning with '--' is an unknown option; a single-dash word such as
            // '-x' is not caught here and counts as an operand.
            return std::nullopt;
        } else {
            operands.push_back(args[i]);
        }
    }
    // The count must match exactly: find takes 2 operands, stats, calls and problems take 1, and
    // flow takes 3.
    if (operands.size() != operandCount) {
        return std::nullopt;
    }
    return operands;
}

// Status 2 is the usage's code for wrong arguments; the usage goes to stderr so stdout holds only
// command output.
int usageError() {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program's own name, is dropped, so args[0] is the command.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help is recognised only as the sole word: 'find --help' reaches parseCommand and is refused
    // as an unknown option, with status 2.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
        return 0;
    }
    // Static, so the buffer still exists when stdout is flushed at exit. With 1 MiB of full
    // buffering, the many small fwrite and fputc calls of the commands rarely reach the system.
    static char outputBuffer[1 << 20];
    // Set before anything is written to stdout, as setvbuf requires; the help path above returns
    // without it.
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    try {
        namespace cli = veltrace::cli;
        // rows, index, show and link take no options, so they are matched by the total word count;
        // 'rows' with no LOG, or with an extra word, falls through to the usage error.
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
            bool rawBytes = false;
            // LOG and PATTERN are the two operands, in that order, with the flags anywhere among
            // them before a '--'.
            const auto operands = parseCommand(args,
                                               {{"--ignore-case", &ignoreCase},
                                                {"--regex", &regularExpression},
                                                {"--query", &query},
                                                {"--messages", &messages},
                                                {"--bytes", &rawBytes}},
                                               2);
            if (!operands) {
                return usageError();
            }
            // --regex is refused with --query, whose expressions are written as /.../ terms in the
            // query itself.
            if (query && regularExpression) {
                return usageError();
            }
            // --messages chooses a subset log as output instead of numbers, in either kind of
            // find.
            const auto output = messages ? cli::FindOutput::Messages : cli::FindOutput::Numbers;
            // The pattern or query is turned into the bytes matched against the Latin-1 log, per
            // the usage from UTF-8 unless --bytes. This runs before any log is read, so a
            // character beyond Latin-1 fails first.
            const std::string pattern = cli::patternBytes((*operands)[1], rawBytes);
            if (query) {
                cli::printQueryMatches((*operands)[0], pattern, ignoreCase, stdout, output);
            } else {
                cli::printMatches((*operands)[0], pattern, ignoreCase, regularExpression, stdout,
                                  output);
            }
        } else if (!args.empty() && args[0] == "stats") {
            bool csv = false;
            bool rawBytes = false;
            // Holds the word after --query; left empty, the statistics cover every message.
            std::optional<std::string> query;
            // The one operand is LOG, and --query is the only option here that takes a value.
            const auto operands = parseCommand(
                args, {{"--csv", &csv}, {"--query", nullptr, &query}, {"--bytes", &rawBytes}}, 1);
            if (!operands) {
                return usageError();
            }
            if (query) {
                // Converted the same way as a find pattern, honouring --bytes.
                query = cli::patternBytes(*query, rawBytes);
            }
            cli::printStatistics((*operands)[0], query, csv, stdout);
        } else if (!args.empty() && args[0] == "calls") {
            bool csv = false;
            // The path of a rules file, passed on unconverted; without it printCalls uses the
            // default rules.
            std::optional<std::string> rules;
            const auto operands =
                parseCommand(args, {{"--csv", &csv}, {"--rules", nullptr, &rules}}, 1);
            if (!operands) {
                return usageError();
            }
            cli::printCalls((*operands)[0], rules, csv, stdout);
        } else if (!args.empty() && args[0] == "problems") {
            bool csv = false;
            std::optional<std::string> rules;
            std::optional<std::string> messages;
            const auto operands = parseCommand(
                args,
                {{"--csv", &csv}, {"--rules", nullptr, &rules}, {"--messages", nullptr, &messages}},
                1);
            // --csv and --messages together are a usage error; with --messages the output is a
            // plain list of numbers, one per line.
            if (!operands || (csv && messages)) {
                return usageError();
            }
            if (messages) {
                // The rule name is always converted as typed text, since problems has no --bytes
                // option.
                messages = cli::patternBytes(*messages, false);
            }
            cli::printProblems((*operands)[0], rules, csv, messages, stdout);
        } else if (!args.empty() && args[0] == "flow") {
            cli::FlowCommandOptions options;
            // The three flags write straight into the fields of options; LOG, FIRST and COUNT are
            // the operands.
            const auto operands = parseCommand(args,
                                               {{"--tei-lanes", &options.teiLanes},
                                                {"--hide-layer2", &options.hideLayer2},
                                                {"--text", &options.text}},
                                               3);
            if (!operands) {
                return usageError();
            }
            // FIRST and COUNT are passed on as text; printFlow parses them, so a non-number
            // reaches the ArgumentError handler.
            cli::printFlow((*operands)[0], (*operands)[1], (*operands)[2], options, stdout);
        } else {
            // Reached with no command, an unknown one, or a fixed-form command with the wrong
            // number of words.
            return usageError();
        }
    } catch (const veltrace::cli::ArgumentError& error) {
        // ArgumentError is caught before veltrace::Error, which it derives from, so wrong
        // arguments give 2 and not 1. stdout is flushed first, so the output already buffered
        // comes out before the message on stderr.
        std::fflush(stdout);
        std::fprintf(stderr, "veltrace-cli: %s\n", error.what());
        return 2;
    } catch (const veltrace::FileOpenError& error) {
        // A file that cannot be opened is reported with its path and the reason the error carries.
        std::fflush(stdout);
        std::fprintf(stderr, "veltrace-cli: cannot open '%s': %s\n", error.path().c_str(),
                     error.reason().c_str());
        return 1;
    } catch (const veltrace::Error& error) {
        // Any other veltrace::Error, such as an out-of-range message or an invalid expression or
        // query, gives 1.
        std::fflush(stdout);
        std::fprintf(stderr, "veltrace-cli: %s\n", error.what());
        return 1;
    }
    // With output held in a 1 MiB buffer, a short result is first written here, so a failed write,
    // such as to a full disk, shows in this flush's result and gives 1.
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "veltrace-cli: cannot write the output\n");
        return 1;
    }
    // Status 0 also when find matched nothing, since no match is not an error.
    return 0;
}
