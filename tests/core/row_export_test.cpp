#include "log/export/row_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "scratch_dir.h"

namespace veltrace {
namespace {

class RowExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string text =
            "header\n"
            "=BITM=== 1\nframe\n 12:04:31.006  TE  64  0  12  LAPD  I  Q.931  SETUP  ok\nbody\n"
            "=BITM=== 2\nframe\n 12:04:32.5  NT  127  0  12  LAPD  RR\nbody\n"
            "=BITM=== 3\nframe\n 12:04:33.000  TE  64  0  12  LAPD  I  Q,931  \"X\"\xe4  ok\n"
            "=BITM=== 4\nframe\n";
        log_ = LogIndex::load(dir_.write("log.txt", text));
        ASSERT_EQ(log_.messageCount(), 4u);
    }

    std::string write(void (*writer)(const LogIndex&, std::span<const std::uint32_t>,
                                     const ByteSink&, const SearchProgress&),
                      const std::vector<std::uint32_t>& messages) {
        std::string out;
        writer(log_, messages, [&](std::string_view bytes) { out.append(bytes); }, {});
        return out;
    }

    testing::ScratchDir dir_;
    LogIndex log_;
};

// The fields as field terms compare them: trimmed, a message without a summary row empty,
// Latin-1 as UTF-8, and quoted where they must be.
TEST_F(RowExportTest, CsvHoldsTheFieldsQueriesCompare) {
    EXPECT_EQ(write(writeRowsCsv, {0, 1, 2, 3}),
              "message,time,from,tei,p2,m2,p3,m3,p4,m4,p5,m5\r\n"
              "1,12:04:31.006,TE,64,LAPD,I,Q.931,SETUP,,,,\r\n"
              // The row takes no last word that has no two blanks after it, nor does the CSV.
              "2,12:04:32.5,NT,127,LAPD,,,,,,,\r\n"
              "3,12:04:33.000,TE,64,LAPD,I,\"Q,931\",\"\"\"X\"\"\xc3\xa4\",,,,\r\n"
              "4,,,,,,,,,,,\r\n");
    EXPECT_EQ(write(writeRowsCsv, {}), "message,time,from,tei,p2,m2,p3,m3,p4,m4,p5,m5\r\n");
}

// Rows of the list in the order given, read in one sweep or one by one.
TEST_F(RowExportTest, FixedRowsAreTheListsRows) {
    // Each text at the column of its field, blanks around it, as the list shows the row.
    auto row = [](std::initializer_list<std::pair<std::size_t, std::string_view>> placed) {
        std::string text(131, ' ');
        for (const auto& [column, field] : placed) {
            text.replace(column, field.size(), field);
        }
        return text + "\n";
    };
    const std::string rows[] = {
        row({{0, "12:04:31.006"},
             {18, "TE"},
             {28, "64"},
             {32, "LAPD"},
             {43, "I"},
             {54, "Q.931"},
             {65, "SETUP"}}),
        row({{0, "12:04:32.5"}, {18, "NT"}, {28, "127"}, {32, "LAPD"}}),
        row({{0, "12:04:33.000"},
             {18, "TE"},
             {28, "64"},
             {32, "LAPD"},
             {43, "I"},
             {54, "Q,931"},
             {65, "\"X\"\xe4"}}),
        row({}),
    };
    EXPECT_EQ(write(writeFixedRows, {0, 2, 3}), rows[0] + rows[2] + rows[3]);
    EXPECT_EQ(write(writeFixedRows, {3, 0, 1}), rows[3] + rows[0] + rows[1]);
}

// A column the list shows after the fields follows them, asked in the order of the rows.
TEST_F(RowExportTest, AnExtraColumnFollowsTheFields) {
    std::vector<std::size_t> asked;
    const ExtraRowColumn extra{.csvHeading = "delta_prev_s",
                               .text = [&asked](std::size_t message, std::string_view summary) {
                                   asked.push_back(message);
                                   return std::string(summary.empty() ? "   none" : "  0.500");
                               }};
    std::string csv;
    writeRowsCsv(
        log_, std::vector<std::uint32_t>{1, 3}, [&](std::string_view bytes) { csv.append(bytes); },
        {}, extra);
    EXPECT_EQ(csv,
              "message,time,from,tei,p2,m2,p3,m3,p4,m4,p5,m5,delta_prev_s\r\n"
              "2,12:04:32.5,NT,127,LAPD,,,,,,,,0.500\r\n"
              "4,,,,,,,,,,,,none\r\n");
    EXPECT_EQ(asked, (std::vector<std::size_t>{1, 3}));

    std::string fixed;
    writeFixedRows(
        log_, std::vector<std::uint32_t>{3, 1},
        [&](std::string_view bytes) { fixed.append(bytes); }, {}, extra);
    std::string noRow(131, ' ');
    std::string rowOf2 = noRow;
    rowOf2.replace(0, 10, "12:04:32.5").replace(18, 2, "NT").replace(28, 3, "127");
    rowOf2.replace(32, 4, "LAPD");
    EXPECT_EQ(fixed, noRow + "   none\n" + rowOf2 + "  0.500\n");
    EXPECT_EQ(asked, (std::vector<std::size_t>{1, 3, 3, 1}));
}

TEST_F(RowExportTest, CancelStopsTheExport) {
    std::string out;
    const std::vector<std::uint32_t> all = {0, 1, 2, 3};
    EXPECT_THROW(writeRowsCsv(
                     log_, all, [&](std::string_view bytes) { out.append(bytes); },
                     [](std::uint64_t, std::uint64_t) { return false; }),
                 SearchCancelled);
}

// Another program rewrites the log in place (same size, longer, shorter) while the rows are
// written: no file of two versions is kept, and an older file under the name stays.
TEST_F(RowExportTest, ALogRewrittenUnderTheWriteKeepsNothing) {
    const std::string logPath = log_.path();
    const struct {
        const char* name;
        std::string text;
    } changes[] = {
        {"same size", ""},
        {"longer",
         "header\n=BITM=== 1\nframe\n 13:00:00.000  NT  65  0  12  LAPD  RR  x\n"
         "=BITM=== 2\nframe\n 13:00:01.000  NT  65  0  12  LAPD  RR  x\n"
         "=BITM=== 3\nframe\n 13:00:02.000  NT  65  0  12  LAPD  RR  x\n"
         "=BITM=== 4\nframe\n 13:00:03.000  NT  65  0  12  LAPD  RR  x\nmore\n"},
        {"shorter", "header\n=BITM=== 1\nframe\n"},
    };
    const std::pair<const char*, void (*)(const LogIndex&, std::span<const std::uint32_t>,
                                          const ByteSink&, const SearchProgress&)>
        writers[] = {{"csv", writeRowsCsv}, {"fixed", writeFixedRows}};
    for (const auto& change : changes) {
        for (const auto& [kind, writer] : writers) {
            SCOPED_TRACE(std::string(change.name) + ", " + kind);
            const std::string before = dir_.read("log.txt");
            std::string text = change.text;
            if (text.empty()) {
                text = before;
                std::replace(text.begin(), text.end(), 'E', 'F');
            }
            const LogIndex log = LogIndex::load(logPath);
            const std::string target = dir_.write("rows.out", "the rows of yesterday\n");
            bool rewritten = false;
            const SearchProgress rewriteOnce = [&](std::uint64_t, std::uint64_t) {
                if (!std::exchange(rewritten, true)) {
                    dir_.overwrite("log.txt", text);
                }
                return true;
            };
            const std::vector<std::uint32_t> all = {0, 1, 2, 3};
            EXPECT_THROW(
                writeExportFile(target, log,
                                [&](const ByteSink& sink) { writer(log, all, sink, rewriteOnce); }),
                FileChanged);
            EXPECT_TRUE(rewritten);
            EXPECT_EQ(dir_.read("rows.out"), "the rows of yesterday\n");
            EXPECT_EQ(dir_.files(), 2u);  // the log and the older file, no temporary one
            dir_.overwrite("log.txt", before);
        }
    }
}

}  // namespace
}  // namespace veltrace
