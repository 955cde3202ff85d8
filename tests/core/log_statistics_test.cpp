/*
 * Checks StatisticsCounter: per-field value counts, the time span and message rate across
 * midnights, chart slices stacked by a field, and the text and CSV forms, all on summary lines in
 * the tester's layout. countMessages feeds a loaded LogIndex into a counter, either every message
 * or a shown subset, with optional progress and cancellation. LoadStatistics counts during
 * LogIndex::load as a consumer and is finished with the loaded index. StatisticsTally gathers runs
 * of lines for a counter with the same stack field. The last tests hold both routes to adding
 * lines one by one.
 */
#include "log/statistics/log_statistics.h"
#include "log/statistics/load_statistics.h"
#include "log/statistics/statistics_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "log/search/text_matcher.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// A summary line as the tester writes it: time, sender, TEI, two numbers, then the protocols
// and messages of the layers, separated by two blanks.
std::string summaryLine(const std::string& time, const std::string& from = "TE",
                        const std::string& layers = "LAPD  I  Q.931  SETUP") {
    // Time "10:00:00.000" with the defaults gives " 10:00:00.000  TE  64  0  8  LAPD  I  Q.931
    // SETUP  ok"; an empty time gives an untimed line.
    return " " + time + "  " + from + "  64  0  8  " + layers + "  ok";
}

std::string logOf(const std::vector<std::string>& summaries) {
    // Each record is a marker, a frame line, the summary two lines below the marker, and three
    // detail lines. Records are numbered from 1 in the text while message numbers start at 0.
    std::string text = "K1205 trace export\r\n\r\n";
    for (std::size_t i = 0; i < summaries.size(); ++i) {
        text += "=BITM=== Record " + std::to_string(i + 1) + " ===\r\n";
        text += "          Frame " + std::to_string(i + 1) + "\r\n";
        text += summaries[i] + "\r\n";
        text += "LAPD      Q.921 data link\r\n  SAPI    | 0\r\n\r\n";
    }
    return text;
}

TEST(LogStatistics, TimeSpanCountsMidnightsOn) {
    struct Case {
        const char* name;
        std::vector<std::string> times;
        std::string first;
        std::string last;
        std::uint64_t milliseconds;
        std::optional<double> perSecond;
    };
    // A time more than 12 hours earlier than the previous timed one is taken as the next day; one
    // earlier by 12 hours or less stays on the same day. Two midnights: 02:00 is 20 h before 22:00
    // (day 1), 21:00 is later (day 1), and 01:00 is again 20 h earlier (day 2). The span is 2 + 24
    // + 1 = 27 hours.
    const Case cases[] = {
        {"one day",
         {"12:00:00.000", "12:00:01.500", "12:00:02.000"},
         "12:00:00.000",
         "12:00:02.000",
         2000,
         1.5},
        {"across midnight",
         {"23:59:59.000", "23:59:59.900", "00:00:01.000"},
         "23:59:59.000",
         "00:00:01.000",
         2000,
         1.5},
        {"two midnights",
         {"22:00:00.000", "02:00:00.000", "21:00:00.000", "01:00:00.000"},
         "22:00:00.000",
         "01:00:00.000",
         27 * 3600 * 1000ull,
         4.0 / (27 * 3600)},
        {"a time a little out of order stays on its day",
         {"10:00:00.000", "10:00:05.000", "10:00:04.000", "10:00:06.000"},
         "10:00:00.000",
         "10:00:06.000",
         6000,
         4.0 / 6},
        {"more than 12 hours earlier is the next day",
         {"12:00:00.000", "23:59:00.000", "11:58:59.999"},
         "12:00:00.000",
         "11:58:59.999",
         86'339'999,
         3000.0 / 86'339'999},
        {"an equal time is the same day",
         {"10:00:00.000", "10:00:00.000", "10:00:00.250"},
         "10:00:00.000",
         "10:00:00.250",
         250,
         12.0},
        {"untimed messages count for no time",
         {"", "10:00:00.000", "not a time", "10:00:04", "09:99:00.000"},
         "10:00:00.000",
         "10:00:04",
         4000,
         0.5},
        {"fractions of other lengths",
         {"10:00:00.5", "10:00:01.25", "10:00:02.1234"},
         "10:00:00.5",
         "10:00:02.1234",
         1623,
         3000.0 / 1623},
        {"one message has no rate",
         {"10:00:00.000"},
         "10:00:00.000",
         "10:00:00.000",
         0,
         std::nullopt},
    };
    // Fractions of any length are cut to milliseconds, so .1234 gives 123 ms and 10:00:02.1234
    // minus 10:00:00.5 is 1623 ms. An out-of-range minute such as 09:99, or text that is no time,
    // leaves a message untimed; 10:00:04 without a fraction still counts.
    for (const Case& c : cases) {
        StatisticsCounter counter;
        for (const std::string& time : c.times) {
            // An empty time adds an empty line: a message with no summary, which still counts in
            // messages().
            counter.add(time.empty() ? "" : summaryLine(time));
        }
        EXPECT_EQ(counter.messages(), c.times.size()) << c.name;
        const auto span = counter.span();
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(span->first, c.first) << c.name;
        EXPECT_EQ(span->last, c.last) << c.name;
        EXPECT_EQ(span->milliseconds, c.milliseconds) << c.name;
        // The rate is timed messages over the span in seconds. In the untimed case 2 of 5 messages
        // carry a time across 4 s, giving 0.5; a zero span gives no rate at all.
        ASSERT_EQ(counter.messagesPerSecond().has_value(), c.perSecond.has_value()) << c.name;
        if (c.perSecond) {
            EXPECT_DOUBLE_EQ(*counter.messagesPerSecond(), *c.perSecond) << c.name;
        }
    }

    // Neither line has a valid time, so there is no span and no rate.
    StatisticsCounter untimed;
    untimed.add("");
    untimed.add(summaryLine("noon"));
    EXPECT_FALSE(untimed.span());
    EXPECT_FALSE(untimed.messagesPerSecond());
}

TEST(LogStatistics, CountsFieldsAsQueriesSeeThemMostFrequentFirst) {
    StatisticsCounter counter;
    counter.add(summaryLine("10:00:00.000", "TE", "LAPD  I  Q.931  RELEASE COMPLETE"));
    counter.add(summaryLine("10:00:00.100", "NT", "LAPD  RR"));
    counter.add(summaryLine("10:00:00.200", "NT", "LAPD  I  Q.931  SETUP"));
    counter.add(summaryLine("10:00:00.300", "TE", "LAPD  I  Q.931  ALERTING"));
    counter.add("");  // a message without a summary line: counted, with no fields

    EXPECT_EQ(counter.messages(), 5u);
    // counts() lists a field's values by falling count, ties in the values' byte order: NT
    // precedes TE although TE came first.
    auto pairs = [&](RowField field) {
        std::vector<std::pair<std::string, std::uint64_t>> list;
        for (const FieldValueCount& count : counter.counts(field)) {
            list.emplace_back(count.value, count.count);
        }
        return list;
    };
    using Pairs = std::vector<std::pair<std::string, std::uint64_t>>;
    EXPECT_EQ(pairs(RowField::From), (Pairs{{"NT", 2}, {"TE", 2}}));
    // The empty fifth message has no fields, so 64 counts 4, not 5.
    EXPECT_EQ(pairs(RowField::Tei), (Pairs{{"64", 4}}));
    EXPECT_EQ(pairs(RowField::Message2), (Pairs{{"I", 3}, {"RR", 1}}));
    // Longer than its column in the row, the value still counts whole, as m3:"..." finds it.
    EXPECT_EQ(pairs(RowField::Message3),
              (Pairs{{"ALERTING", 1}, {"RELEASE COMPLETE", 1}, {"SETUP", 1}}));
    // A field that no line fills yields an empty list.
    EXPECT_EQ(pairs(RowField::Protocol4), Pairs{});
}

// The counts as text keep the log's bytes; as CSV they are UTF-8, quoted where they must be.
TEST(LogStatistics, CountsAsTextAndAsCsv) {
    StatisticsCounter counter;
    counter.add(summaryLine("10:00:00.000", "T\xc9", "LAPD  I  Q,931  \"X\""));
    // Text form: one tab-separated line per field value, fields with no values left out, then the
    // message count with an empty value. The log's byte \xc9 passes through unchanged.
    EXPECT_EQ(statisticsText(counter, false),
              "from\tT\xc9\t1\ntei\t64\t1\np2\tLAPD\t1\nm2\tI\t1\n"
              "p3\tQ,931\t1\nm3\t\"X\"\t1\nmessages\t\t1\n");
    // CSV form: a header and CR LF line ends. \xc9 becomes the two UTF-8 bytes \xc3\x89, a value
    // with a comma is quoted, and quotes inside a value are doubled.
    EXPECT_EQ(statisticsText(counter, true),
              "field,value,count\r\nfrom,T\xc3\x89,1\r\ntei,64,1\r\np2,LAPD,1\r\nm2,I,1\r\n"
              "p3,\"Q,931\",1\r\nm3,\"\"\"X\"\"\",1\r\nmessages,,1\r\n");
}

TEST(LogStatistics, ChartSlicesStackTheChosenField) {
    // Slices are 1000 ms wide, measured from the first timed message and stacked by sender.
    StatisticsCounter counter(ChartSlicing{1000, RowField::From});
    counter.add(summaryLine("23:59:58.500", "TE"));
    counter.add(summaryLine("23:59:58.900", "NT"));
    counter.add("");
    counter.add(summaryLine("23:59:59.499", "TE"));
    // After midnight: 1.6 s after the first time, in the second slice.
    counter.add(summaryLine("00:00:00.100", "NT"));
    counter.add(summaryLine("00:00:03.600", "TE"));

    // The message without a summary line brings the empty value, though no time.
    ASSERT_EQ(counter.stackValues(), (std::vector<std::string>{"TE", "NT", ""}));
    const auto& slices = counter.slices();
    // Offsets from 23:59:58.500: 400 and 999 ms fall in slice 0, 1600 in slice 1 and 5100 in slice
    // 5, so there are six slices, three of them empty.
    ASSERT_EQ(slices.size(), 6u);
    // byValue follows stackValues order, which is first appearance (TE, NT, empty) rather than
    // counts() order, and reaches only to the last value present. Slice 1 is no TE and one NT;
    // slice 5 is one TE.
    const std::vector<std::vector<std::uint64_t>> byValue{{2, 1}, {0, 1}, {}, {}, {}, {1}};
    // Where each bar's first message lies among those counted: the untimed third one counts too.
    const std::vector<std::uint64_t> firstCounted{0, 4, 0, 0, 0, 5};
    for (std::size_t k = 0; k < slices.size(); ++k) {
        EXPECT_EQ(slices[k].firstCounted, firstCounted[k]) << k;
        std::uint64_t sum = 0;
        for (const std::uint64_t n : slices[k].byValue) {
            sum += n;
        }
        EXPECT_EQ(slices[k].byValue, byValue[k]) << k;
        EXPECT_EQ(slices[k].messages, sum) << k;
    }

    StatisticsCounter noChart;
    noChart.add(summaryLine("10:00:00.000"));
    // Without a ChartSlicing the counter keeps no slices.
    EXPECT_TRUE(noChart.slices().empty());
}

// Shown messages a day or more apart keep the days of the messages between them.
TEST(LogStatistics, TheShownMessagesKeepTheirDaysOnTheLogsTimeLine) {
    testing::ScratchDir dir;
    const std::vector<std::string> summaries{
        summaryLine("12:00:00.000"), summaryLine("23:30:00.000"), summaryLine("11:00:00.000"),
        summaryLine("13:00:00.000"), summaryLine("00:30:00.000"),
    };
    // The five times fall on days 0, 0, 1, 1 and 2: 11:00 is 12.5 hours before 23:30, and 00:30 is
    // 12.5 hours before 13:00.
    const LogIndex log = LogIndex::load(dir.write("days.log", logOf(summaries)));
    const std::vector<std::uint32_t> shown{0, 4};
    StatisticsCounter counter;
    // Only messages 0 and 4 are counted: 12:00 on day 0 and 00:30 on day 2. Taken alone, 00:30
    // would be 11.5 hours earlier than 12:00 and stay on its day.
    countMessages(log, counter, shown);
    ASSERT_TRUE(counter.span());
    EXPECT_EQ(counter.span()->milliseconds, (36 * 60 + 30) * 60'000ull);  // 36.5 hours
}

TEST(LogStatistics, CountsTheShownMessagesOfALogAndCanBeCancelled) {
    testing::ScratchDir dir;
    const std::vector<std::string> summaries{
        summaryLine("10:00:00.000", "TE"), summaryLine("10:00:01.000", "NT"),
        summaryLine("10:00:02.000", "TE"), summaryLine("10:00:03.000", "NT"),
        summaryLine("10:00:04.000", "TE"),
    };
    const LogIndex log = LogIndex::load(dir.write("five.log", logOf(summaries)));
    ASSERT_EQ(log.messageCount(), 5u);

    StatisticsCounter all;
    // With no shown list every message counts; TE leads the senders with 3 of 5.
    countMessages(log, all);
    EXPECT_EQ(all.messages(), 5u);
    EXPECT_EQ(all.counts(RowField::From).front().value, "TE");
    EXPECT_EQ(all.span()->milliseconds, 4000u);

    const std::vector<std::uint32_t> shown{1, 3, 4};
    StatisticsCounter some;
    countMessages(log, some, shown);
    EXPECT_EQ(some.messages(), 3u);
    ASSERT_EQ(some.counts(RowField::From).size(), 2u);
    EXPECT_EQ(some.counts(RowField::From)[0].value, "NT");
    EXPECT_EQ(some.counts(RowField::From)[0].count, 2u);
    EXPECT_EQ(some.span()->first, "10:00:01.000");
    EXPECT_EQ(some.span()->last, "10:00:04.000");

    StatisticsCounter none;
    // An empty list counts nothing, unlike std::nullopt, which counts every message.
    countMessages(log, none, std::span<const std::uint32_t>{});
    EXPECT_EQ(none.messages(), 0u);

    StatisticsCounter cancelled;
    // A progress callback that returns false stops counting with SearchCancelled.
    EXPECT_THROW(countMessages(log, cancelled, std::nullopt,
                               [](std::uint64_t, std::uint64_t) { return false; }),
                 SearchCancelled);
    std::uint64_t lastDone = 0;
    std::uint64_t lastTotal = 0;
    StatisticsCounter watched;
    countMessages(log, watched, std::nullopt, [&](std::uint64_t done, std::uint64_t total) {
        lastDone = done;
        lastTotal = total;
        return true;
    });
    EXPECT_EQ(watched.messages(), 5u);
    // Progress is measured against log.textEnd(), and the last report reaches it.
    EXPECT_EQ(lastDone, log.textEnd().value);
    EXPECT_EQ(lastTotal, log.textEnd().value);
}

// Everything a counter tells: counts of every field in their order, span, rate, chart.
void expectSameStatistics(const StatisticsCounter& got, const StatisticsCounter& want,
                          const std::string& context) {
    EXPECT_EQ(got.messages(), want.messages()) << context;
    // Time is left out of the count comparison; span() covers the times.
    for (const RowFieldLayout& layout : kRowFields) {
        if (layout.field == RowField::Time) {
            continue;
        }
        const auto gotCounts = got.counts(layout.field);
        const auto wantCounts = want.counts(layout.field);
        // ASSERT here returns from this helper only, so the caller goes on.
        ASSERT_EQ(gotCounts.size(), wantCounts.size()) << layout.name << " " << context;
        for (std::size_t k = 0; k < gotCounts.size(); ++k) {
            EXPECT_EQ(gotCounts[k].value, wantCounts[k].value) << layout.name << " " << context;
            EXPECT_EQ(gotCounts[k].count, wantCounts[k].count) << layout.name << " " << context;
        }
    }
    ASSERT_EQ(got.span().has_value(), want.span().has_value()) << context;
    if (want.span()) {
        EXPECT_EQ(got.span()->first, want.span()->first) << context;
        EXPECT_EQ(got.span()->last, want.span()->last) << context;
        EXPECT_EQ(got.span()->milliseconds, want.span()->milliseconds) << context;
    }
    EXPECT_EQ(got.messagesPerSecond(), want.messagesPerSecond()) << context;
    EXPECT_EQ(got.stackValues(), want.stackValues()) << context;
    ASSERT_EQ(got.slices().size(), want.slices().size()) << context;
    for (std::size_t k = 0; k < got.slices().size(); ++k) {
        EXPECT_EQ(got.slices()[k].messages, want.slices()[k].messages) << k << " " << context;
        EXPECT_EQ(got.slices()[k].firstCounted, want.slices()[k].firstCounted)
            << k << " " << context;
        EXPECT_EQ(got.slices()[k].byValue, want.slices()[k].byValue) << k << " " << context;
    }
}

// A log of varied messages: of one, two or many lines (a short message's summary line lies in
// the messages below it), without a summary line at its end, with empty, untimed and long
// fields, times that pass midnight (once: the span stays short), LF or CR LF line ends.
std::string variedLog(unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    const char* const froms[] = {"TE", "NT", "", "USER-SIDE-TERMINAL"};
    const char* const layers[] = {
        "LAPD  I  Q.931  SETUP",
        "LAPD  I  Q.931  RELEASE COMPLETE  ok",
        "LAPD  RR",
        "LAPD  UI  MDL  ID ASSIGN  x  y  z",
        "",
        "LAPD  I  Q.931  FACILITY  ROSE  INVOKE  AOC-D CHARGING UNITS",
    };
    // Even seeds use CR LF line ends, odd seeds LF.
    const std::string end = seed % 2 == 0 ? "\r\n" : "\n";
    std::string text = "K1205 trace export" + end + end;
    // The clock starts 5 to 25 seconds before midnight, at 86,375,001 to 86,395,000 ms. Up to 249
    // steps of 0 to 899 ms can carry it past midnight, where the modulo wraps it to 0.
    std::uint32_t clock = 86'400'000 - 5'000 - static_cast<std::uint32_t>(pick(20'000));
    const std::size_t messages = 150 + pick(100);
    for (std::size_t i = 0; i < messages; ++i) {
        clock = (clock + static_cast<std::uint32_t>(pick(900))) % 86'400'000;
        char time[32];
        std::snprintf(time, sizeof time, "%02u:%02u:%02u.%03u", clock / 3'600'000,
                      clock / 60'000 % 60, clock / 1000 % 60, clock % 1000);
        // About one summary in ten carries no valid time.
        const std::string timeText = pick(10) == 0 ? "no time" : time;
        // pick(3) * 63 + 1 makes the TEI 1, 64 or 127.
        const std::string summary = " " + timeText + "  " + froms[pick(4)] + "  " +
                                    std::to_string(pick(3) * 63 + 1) + "  0  " +
                                    std::to_string(pick(40)) + "  " + layers[pick(6)];
        text += "=BITM=== Record " + std::to_string(i) + end;
        // Cases 0 and 1 leave nothing two lines below the marker, so the summary position falls
        // into the next record or past the end. The rest add a frame line, the summary and up to
        // seven detail lines.
        switch (pick(6)) {
            case 0:  // one line
                break;
            case 1:  // two lines
                text += "          Frame" + end;
                break;
            default:
                text += "          Frame " + std::to_string(i) + end + summary + end;
                for (std::size_t k = pick(8); k > 0; --k) {
                    text += "  Oct " + std::to_string(k) + " | ext 1, cause 16" + end;
                }
                break;
        }
    }
    return text;
}

// Counting while the log loads, on the workers that read its blocks, gives what counting the
// loaded log message by message gives, whatever the blocks and the number of workers.
TEST(LogStatistics, CountingWhileLoadingMatchesCountingTheLoadedLog) {
    testing::ScratchDir dir;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        const std::string text = variedLog(seed);
        const std::string path = dir.write("varied" + std::to_string(seed) + ".log", text);
        for (const ChartSlicing slicing :
             {ChartSlicing{700, RowField::From}, ChartSlicing{60'000, RowField::Message3}}) {
            StatisticsCounter expected(slicing);
            // The reference is the fully loaded log, counted message by message.
            countMessages(LogIndex::load(path), expected);
            // Blocks of 16 and 61 bytes cut through lines and markers; text.size() + 1 reads the
            // whole log as one block.
            for (const std::size_t blockSize : {std::size_t{16}, std::size_t{61}, std::size_t{700},
                                                std::size_t{4096}, text.size() + 1}) {
                for (const unsigned workers : {1u, 2u, 3u}) {
                    StatisticsCounter counter(slicing);
                    // LoadStatistics is handed to the load as its consumer. finish() gets the
                    // loaded LogIndex once load returns, and only then is counter compared.
                    LoadStatistics load(counter);
                    ScanOptions options;
                    options.blockSize = blockSize;
                    options.workers = workers;
                    options.consumer = &load;
                    load.finish(LogIndex::load(path, {}, {}, options));
                    expectSameStatistics(counter, expected,
                                         "seed " + std::to_string(seed) + ", blocks of " +
                                             std::to_string(blockSize) + ", " +
                                             std::to_string(workers) + " workers, slices of " +
                                             std::to_string(slicing.sliceMilliseconds));
                }
            }
        }
    }
}

// A tally reused from run to run, taken into one counter and then into another, counts as
// adding its messages one by one does; so does one whose tables grew too large to keep.
TEST(LogStatistics, TalliesTakenInCountAsAddingOneByOne) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 9000; ++i) {
        // Times start 10 s before midnight in 50 ms steps, so midnight falls after 200 lines.
        const std::uint32_t clock = (86'390'000 + static_cast<std::uint32_t>(i) * 50) % 86'400'000;
        char time[32];
        std::snprintf(time, sizeof time, "%02u:%02u:%02u.%03u", clock / 3'600'000,
                      clock / 60'000 % 60, clock / 1000 % 60, clock % 1000);
        // Every seventh line is untimed and every third is from TE; the Message4 value cycles
        // through 5000 numbers, giving many distinct stack values.
        lines.push_back(summaryLine(i % 7 == 0 ? "" : time, i % 3 == 0 ? "TE" : "NT",
                                    "LAPD  I  Q.931  SETUP  " + std::to_string(i % 5000)));
    }
    // One tally stacking Message4 is cleared and reused for every run and every run length.
    StatisticsTally tally(RowField::Message4);
    for (const std::size_t run : {std::size_t{1}, std::size_t{37}, std::size_t{1000}}) {
        // At 50 ms steps each 100 ms slice holds up to two lines.
        const ChartSlicing slicing{100, RowField::Message4};
        StatisticsCounter expected(slicing);
        StatisticsCounter counter(slicing);
        // With runs of 37 the last run holds 9 lines, since 9000 = 243 × 37 + 9.
        for (std::size_t first = 0; first < lines.size(); first += run) {
            tally.clear();
            for (std::size_t k = first; k < std::min(first + run, lines.size()); ++k) {
                tally.add(lines[k]);
                expected.add(lines[k]);
            }
            // The whole run enters the counter in one call; it must match adding each line to
            // expected.
            counter.add(tally);
        }
        expectSameStatistics(counter, expected, "runs of " + std::to_string(run));
    }

    StatisticsCounter otherStack(ChartSlicing{100, RowField::From});
    // The tally stacks Message4, so a counter stacking From refuses it with std::invalid_argument.
    EXPECT_THROW(otherStack.add(tally), std::invalid_argument);
}

}  // namespace
}  // namespace veltrace
