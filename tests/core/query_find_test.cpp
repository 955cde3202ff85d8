/*
 * Tests that findQueryMessage steps from a start message to the next or previous message matching
 * a parsed query, wrapping past an end at most once and reporting when it did, and that
 * filterMessagesFrom lists the matches from a start onward. One generated log of 5000 messages
 * serves every case. A shown callback lets a case hide message 2100, so the search has to skip
 * past it. markedTextTerm is checked on its own, on parsed queries with no log.
 */
#include "log/search/query_find.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace veltrace {
namespace {

// Messages 3, 2100 and 4800 of 5000 hold "needle": far enough apart that going up from one to
// the next passes several of the ranges searched back.
LogIndex needleLog(const testing::ScratchDir& dir) {
    // The text before the first record is a header line; each message then holds a record line, a
    // blank line, a summary row and a body line.
    std::string text = "K1205 export\n";
    for (int m = 0; m < 5000; ++m) {
        const bool needle = m == 3 || m == 2100 || m == 4800;
        text += "=BITM=== Record\n\n 12:00:00.000  TE  64  LAPD  RR  \n";
        text += needle ? "a needle line\n\n" : "plain line\n\n";
    }
    return LogIndex::load(dir.write("log.txt", text));
}

TEST(QueryFind, GoesToTheNextOrPreviousMatchAndWrapsOnce) {
    testing::ScratchDir dir;
    const LogIndex log = needleLog(dir);
    const struct {
        const char* query;
        std::size_t start;
        bool down;
        std::optional<FoundMessage> found;
        // When set, message 2100 is hidden: going down from 4800 lands on 3 without wrapping, and
        // going up from 10 reaches 4800.
        bool hide2100 = false;
    } cases[] = {
        {"needle", 3, true, FoundMessage{MessageNumber(2100), false}},
        {"needle", 4800, true, FoundMessage{MessageNumber(3), true}},
        {"needle", 4800, false, FoundMessage{MessageNumber(2100), false}},
        {"needle", 2100, false, FoundMessage{MessageNumber(3), false}},
        {"needle", 3, false, FoundMessage{MessageNumber(4800), true}},
        {"needle", 2, false, FoundMessage{MessageNumber(4800), true}},
        {"needle", 4800, false, FoundMessage{MessageNumber(3), false}, true},
        {"needle", 10, true, FoundMessage{MessageNumber(4800), false}, true},
        // The start itself is searched last, in both directions.
        {"#2101", 2100, false, FoundMessage{MessageNumber(2100), true}},
        {"#2101", 2100, true, FoundMessage{MessageNumber(2100), true}},
        {"needle -needle", 100, false, std::nullopt},
        {"from:NT", 100, true, std::nullopt},
    };
    for (const auto& c : cases) {
        QueryEvaluator query(parseQuery(c.query), true);
        const auto shown = [&c](MessageNumber m) { return !c.hide2100 || m.value != 2100; };
        // No match anywhere gives nullopt, as for "needle -needle" and for "from:NT", since every
        // summary row here says TE.
        const auto found = findQueryMessage(log, query, MessageNumber(c.start), c.down, {}, shown);
        // ASSERT ends the test on a mismatch, so found is never dereferenced when it is empty.
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.query << " from " << c.start;
        if (found) {
            EXPECT_EQ(found->message, c.found->message) << c.query << " from " << c.start;
            EXPECT_EQ(found->wrapped, c.found->wrapped) << c.query << " from " << c.start;
        }
    }
    QueryEvaluator query(parseQuery("needle"), true);
    // Only matches at or after the start are listed and there is no wrap, so 3 is left out; 5000
    // is one past the last message and gives nothing.
    EXPECT_EQ(filterMessagesFrom(log, query, MessageNumber(2000)),
              (std::vector<std::uint32_t>{2100, 4800}));
    EXPECT_TRUE(filterMessagesFrom(log, query, MessageNumber(5000)).empty());
}

// "-foo" is under a NOT and from:TE is a field term, so the first case marks "bar"; "#3" is no
// text term at all.
TEST(QueryFind, MarksTheFirstTextTermOutsideANot) {
    const struct {
        const char* query;
        std::optional<std::string> marked;
        bool regularExpression = false;
    } cases[] = {
        {"-foo from:TE (bar OR /x/)", "bar"},
        {"NOT (a b) /c+/", "c+", true},
        {"-foo from:TE #3", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto marked = markedTextTerm(parseQuery(c.query), false);
        ASSERT_EQ(marked.has_value(), c.marked.has_value()) << c.query;
        if (marked) {
            EXPECT_EQ(marked->text, *c.marked) << c.query;
            EXPECT_EQ(marked->regularExpression, c.regularExpression) << c.query;
            EXPECT_FALSE(marked->matchCase);
        }
    }
}

}  // namespace
}  // namespace veltrace
