#include "log/search/match_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "log/search/query.h"
#include "log/search/query_evaluator.h"
#include "scratch_dir.h"

namespace veltrace {
namespace {

// Messages over many search blocks: every seventh a SETUP, every eleventh with a cause of 16,
// now and then one of two lines whose summary line lies below the next marker.
std::string manyMessages(int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i) {
        text += "=BITM= " + std::to_string(i) + "\r\n";
        if (i % 97 == 5) {
            continue;  // no lines of its own: the next marker is its summary line
        }
        text += "\r\n 10:00:00.000  TE  64  0  3  LAPD  I  Q.931  " +
                std::string(i % 7 == 0 ? "SETUP" : "INFO") + "  x\r\n";
        text += "Q.931 (=Layer 3) message\r\n" + std::string(i % 11 == 0 ? "  cause 16\r\n" : "") +
                std::string(200, 'y') + "\r\n";
    }
    return text;
}

// Counts to the end, one block a step, as the event loop would run it; the steps it took.
int countInSteps(MatchCount& count, const LogIndex& log) {
    int steps = 1;
    while (!count.step(log, [] { return false; })) {
        ++steps;
    }
    return steps;
}

// Counted a block at a time, the matches are those of a search of the whole log, for text and
// queries, also after the log grew.
TEST(MatchCount, CountsInStepsWhatOneSearchFinds) {
    testing::ScratchDir dir;
    const std::string path = dir.write("log.txt", "K1205\r\n" + manyMessages(0, 3000));
    LogIndex log = LogIndex::load(path);
    ASSERT_GT(log.textEnd().value, 3 * kSearchBlockBytes);

    for (const std::string text : {"SETUP", "cause 16", "INFO"}) {
        const auto matcher = std::make_shared<TextMatcher>(SearchPattern{text, true, false});
        MatchCount count(textBlockSearch(matcher));
        const auto expected = filterMessages(log, *matcher);
        EXPECT_FALSE(expected.empty());
        EXPECT_GT(countInSteps(count, log), 3) << "the log spans several blocks";
        EXPECT_EQ(count.matches(), expected) << text;
    }
    const Query query = parseQuery("m3:SETUP OR \"cause 16\"");
    MatchCount count(queryBlockSearch(std::make_shared<QueryEvaluator>(query, true)));
    QueryEvaluator reference(query, true);
    countInSteps(count, log);
    EXPECT_EQ(count.matches(), filterMessages(log, reference));

    // The last message gains a line with the cause (its very last line is not searched), and
    // more messages come.
    std::ofstream(path, std::ios::binary | std::ios::app) << "  cause 16\r\nend\r\n"
                                                          << manyMessages(3000, 500);
    const MessageNumber before(log.messageCount());
    log.extend();
    count.searchAgainFrom(MessageNumber(before.value - 1));
    countInSteps(count, log);
    const std::vector<std::uint32_t>& grown = count.matches();
    QueryEvaluator afterGrowth(query, true);
    EXPECT_EQ(grown, filterMessages(log, afterGrowth));
    EXPECT_TRUE(std::binary_search(grown.begin(), grown.end(), before.value - 1));
}

}  // namespace
}  // namespace veltrace
