/*
 * Checks the `stats` command, which prints a count for each value seen in each row field, ending
 * with a messages line. One test compares those counts with an independent tally made by cutting
 * the `rows` output into columns with awk and counting with sort and uniq. Another checks that
 * each count equals what `find --query` finds for that value and what `stats --query` shows. The
 * rest pin the exact text and CSV forms, Latin-1 to UTF-8 conversion in CSV, and the exit statuses
 * for bad queries and arguments.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli_run.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

using testing::CliRun;
using ValueCounts = std::map<std::pair<std::string, std::string>, std::uint64_t>;

CliRun cli(const testing::ScratchDir& dir, const std::vector<std::string>& args) {
    return testing::runCli(VELTRACE_CLI_PATH, args, dir.path() + "/stderr.txt");
}

// The counts of `stats` output, and the number on its closing messages line.
ValueCounts parseStats(const std::string& out, std::uint64_t& messages) {
    // Each line is field, tab, value, tab, count; the closing messages line goes to the messages
    // out-parameter instead of the map, so the map holds field values only.
    ValueCounts counts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        const auto secondTab = line.find('\t', tab + 1);
        const std::string field = line.substr(0, tab);
        // On a line such as `messages\t\t3` secondTab is tab + 1, so the value is empty.
        const std::string value = line.substr(tab + 1, secondTab - tab - 1);
        const std::uint64_t count = std::stoull(line.substr(secondTab + 1));
        if (field == "messages") {
            messages = count;
        } else {
            counts[{field, value}] = count;
        }
    }
    return counts;
}

// What `rows` piped through `sort | uniq -c` counts in each field's columns. A value longer than
// its column runs on into the next columns in the row (no blank at the boundary); such a run is
// one value of the field it starts in, and the field it runs into is empty.
ValueCounts countRowColumns(const std::string& log) {
    // awk cuts each row at the fixed boundaries in array c, one column per name. When the two
    // characters at the next boundary hold no blank, the value runs on: the next column's text is
    // appended and that column is skipped by setting i to j + 1. Values are trimmed of blanks and
    // empty ones dropped. LC_ALL=C makes sort and uniq compare bytes.
    const std::string command = "LC_ALL=C; export LC_ALL; " +
                                testing::shellQuoted(VELTRACE_CLI_PATH) + " rows " +
                                testing::shellQuoted(log) + R"( | awk '
BEGIN { split("18 28 32 43 54 65 76 87 98 109 131", c, " ")
        split("from tei p2 m2 p3 m3 p4 m4 p5 m5", name, " ") }
{ for (i = 1; i <= 10; i = j + 1) {
      v = substr($0, c[i] + 1, c[i + 1] - c[i])
      for (j = i; j < 10 && substr($0, c[j + 1], 2) !~ / /; j++)
          v = v substr($0, c[j + 1] + 1, c[j + 2] - c[j + 1])
      gsub(/^ +| +$/, "", v)
      if (v != "") print name[i] "\t" v
  } }' | sort | uniq -c)";
    ValueCounts counts;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, got);
    }
    // pclose gives the shell's status, that of uniq as the pipeline's last command; a non-zero
    // status fails the test but the parsed counts are still returned.
    EXPECT_EQ(::pclose(pipe), 0);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // uniq -c right-aligns the count after leading blanks, then one blank, then the awk line;
        // for example `      3 p2\tLAPD` gives key (p2, LAPD) and count 3.
        const auto start = line.find_first_not_of(' ');
        const auto blank = line.find(' ', start);
        const auto tab = line.find('\t', blank);
        counts[{line.substr(blank + 1, tab - blank - 1), line.substr(tab + 1)}] =
            std::stoull(line.substr(start, blank - start));
    }
    return counts;
}

// `rows` prints one line per message, so its line feeds give the total the messages line of stats
// must match.
std::uint64_t rowCount(const testing::ScratchDir& dir, const std::string& log) {
    const std::string rows = cli(dir, {"rows", log}).out;
    return static_cast<std::uint64_t>(std::count(rows.begin(), rows.end(), '\n'));
}

TEST(CliStats, CountsAgreeWithTheRowsColumns) {
    testing::ScratchDir dir;
    const std::string generated = dir.path() + "/generated.log";
    // The second log comes from the program at VELTRACE_GENLOG_PATH run with the arguments shown,
    // and the loop checks it exactly as it checks the sample.
    ASSERT_EQ(testing::runCli(VELTRACE_GENLOG_PATH, {"1M", generated}).status, 0);
    for (const std::string& log : {std::string(VELTRACE_SAMPLE_LOG), generated}) {
        const CliRun run = cli(dir, {"stats", log});
        ASSERT_EQ(run.status, 0) << run.err;
        std::uint64_t messages = 0;
        const ValueCounts counts = parseStats(run.out, messages);
        EXPECT_EQ(counts, countRowColumns(log)) << log;
        EXPECT_EQ(messages, rowCount(dir, log)) << log;
    }
}

// Each count is what a filter on the value finds: a click on a count filters on it.
TEST(CliStats, EachCountIsWhatAQueryOnTheValueFinds) {
    testing::ScratchDir dir;
    std::uint64_t messages = 0;
    const ValueCounts counts = parseStats(cli(dir, {"stats", VELTRACE_SAMPLE_LOG}).out, messages);
    ASSERT_FALSE(counts.empty());
    for (const auto& [fieldValue, count] : counts) {
        // The value is wrapped in double quotes so that a value with blanks stays one term of the
        // query.
        const std::string query = fieldValue.first + ":\"" + fieldValue.second + "\"";
        const std::string found = cli(dir, {"find", "--query", VELTRACE_SAMPLE_LOG, query}).out;
        EXPECT_EQ(std::count(found.begin(), found.end(), '\n'), count) << query;

        const CliRun filtered = cli(dir, {"stats", "--query", query, VELTRACE_SAMPLE_LOG});
        std::uint64_t shown = 0;
        const ValueCounts shownCounts = parseStats(filtered.out, shown);
        EXPECT_EQ(shown, count) << query;
        // The filtered stats must show the same total and the same count for the value itself;
        // at() throws when the value is absent, which fails the test.
        EXPECT_EQ(shownCounts.at(fieldValue), count) << query;
    }
}

TEST(CliStats, WritesTextAndCsv) {
    testing::ScratchDir dir;
    // Three messages: two from NT, TEI 64 twice, one without a layer 3, and an m3 value holding
    // quotes and a comma, which CSV must quote and escape.
    const std::string log = dir.write(
        "small.log",
        "K1205 trace export\r\n\r\n"
        "=BITM=== 1\r\n x\r\n 10:00:00.000  TE  64  0  8  LAPD  I  Q.931  SETUP  ok\r\n\r\n"
        "=BITM=== 2\r\n x\r\n 10:00:00.100  NT  64  0  8  LAPD  RR  ok\r\n\r\n"
        "=BITM=== 3\r\n x\r\n 10:00:00.200  NT  65  0  8  LAPD  I  Q.931  \"A,B\"  ok\r\n\r\n");
    const CliRun text = cli(dir, {"stats", log});
    EXPECT_EQ(text.status, 0) << text.err;
    // Fields keep a fixed order while values sort byte-wise within a field, so NT comes before TE
    // and the quoted value before SETUP; the RR message adds nothing to p3 or m3.
    EXPECT_EQ(text.out,
              "from\tNT\t2\nfrom\tTE\t1\n"
              "tei\t64\t2\ntei\t65\t1\n"
              "p2\tLAPD\t3\n"
              "m2\tI\t2\nm2\tRR\t1\n"
              "p3\tQ.931\t2\n"
              "m3\t\"A,B\"\t1\nm3\tSETUP\t1\n"
              "messages\t\t3\n");

    const CliRun csv = cli(dir, {"stats", "--csv", "--query", "from:NT", log});
    EXPECT_EQ(csv.status, 0) << csv.err;
    // With from:NT only messages 2 and 3 count, and the m3 value's quotes are doubled inside a
    // quoted CSV field.
    EXPECT_EQ(csv.out,
              "field,value,count\r\n"
              "from,NT,2\r\n"
              "tei,64,1\r\ntei,65,1\r\n"
              "p2,LAPD,2\r\n"
              "m2,I,1\r\nm2,RR,1\r\n"
              "p3,Q.931,1\r\n"
              "m3,\"\"\"A,B\"\"\",1\r\n"
              "messages,,2\r\n");

    // The log's Latin-1 text is UTF-8 in CSV, as in every CSV the viewer writes.
    const std::string latin1 =
        dir.write("latin1.log",
                  "K1205 trace export\r\n\r\n"
                  "=BITM=== 1\r\n x\r\n 10:00:00.000  T\xc9  64  0  8  LAPD  RR  ok\r\n\r\n");
    const CliRun utf8 = cli(dir, {"stats", "--csv", latin1});
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_NE(utf8.out.find("\r\nfrom,T\xc3\x89,1\r\n"), std::string::npos) << utf8.out;
    // Only CSV converts: the text form keeps the log's single Latin-1 byte.
    EXPECT_NE(cli(dir, {"stats", latin1}).out.find("from\tT\xc9\t1\n"), std::string::npos);

    const CliRun nothing = cli(dir, {"stats", "--query", "from:XX", log});
    EXPECT_EQ(nothing.status, 0);
    // A query that finds nothing still exits 0 and prints just the messages line with 0.
    EXPECT_EQ(nothing.out, "messages\t\t0\n");
}

TEST(CliStats, RejectsAnInvalidQueryAndWrongArguments) {
    testing::ScratchDir dir;
    const std::string missing = dir.path() + "/missing.log";
    // The query is parsed before the log is opened, so the missing file yields the query error,
    // with status 1.
    const CliRun invalid = cli(dir, {"stats", "--query", "(msg:SETUP OR x", missing});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.out, "");
    EXPECT_EQ(invalid.err, "veltrace-cli: Invalid query: ')' expected at offset 15\n");

    EXPECT_EQ(cli(dir, {"stats", missing}).status, 1);
    // Each wrong use exits 2 with no standard output: no log, two logs, --query without its
    // pattern, and --regex, which stats does not take.
    const std::vector<std::string> wrong[] = {
        {"stats"},
        {"stats", VELTRACE_SAMPLE_LOG, VELTRACE_SAMPLE_LOG},
        {"stats", VELTRACE_SAMPLE_LOG, "--query"},
        {"stats", "--regex", VELTRACE_SAMPLE_LOG},
    };
    for (const auto& args : wrong) {
        const CliRun run = cli(dir, args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_EQ(run.out, "") << args.back();
    }
    // After "--" a word is an operand even when it looks like an option.
    EXPECT_EQ(cli(dir, {"stats", "--", "--query"}).status, 1);
}

}  // namespace
}  // namespace veltrace
