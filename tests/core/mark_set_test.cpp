/*
 * Tests MarkSet, which holds marks as a message number with a byte offset, kept sorted by message,
 * and the KeptMarks record that stores marks between sessions. The tests toggle and clear marks,
 * step to the next or previous shown mark with wrap-around, round-trip the text form through
 * writeKeptMarks and readKeptMarks, check that a kept key still matches its log after growth but
 * not after other changes, and drop marks whose offset no longer starts a message. Logs are built
 * by messageText and logOf and written into a scratch folder.
 */
#include "log/index/mark_set.h"

#include <gtest/gtest.h>

#include "log/index/log_index.h"
#include "tests/core/scratch_dir.h"

namespace veltrace {
namespace {

// Each message is a marker line, a frame line, a summary line, a layer line and a blank line; n
// goes into the marker and the time so messages differ.
std::string messageText(int n) {
    return "=BITM=== Record " + std::to_string(n) + "\n          Frame\n 12:00:0" +
           std::to_string(n) + ".000  TE  64  0  1  LAPD  I\nLAPD  data\n\n";
}

std::string logOf(int messages, const std::string& header = "K1205 test log\n") {
    std::string text = header;
    for (int n = 0; n < messages; ++n) {
        text += messageText(n);
    }
    return text;
}

// Keeps only the message numbers, in the set's order, for comparing with a plain list.
std::vector<std::size_t> messagesOf(const MarkSet& set) {
    std::vector<std::size_t> out;
    for (const Mark& mark : set.marks()) {
        out.push_back(mark.message);
    }
    return out;
}

TEST(MarkSet, ToggleKeepsMarksInOrder) {
    MarkSet set;
    // toggle returns true when it adds a mark and false when it removes one; the second argument
    // is the mark's offset.
    EXPECT_TRUE(set.toggle(5, 500));
    EXPECT_TRUE(set.toggle(1, 100));
    EXPECT_TRUE(set.toggle(3, 300));
    EXPECT_EQ(messagesOf(set), (std::vector<std::size_t>{1, 3, 5}));
    EXPECT_FALSE(set.toggle(3, 300));
    EXPECT_FALSE(set.contains(3));
    EXPECT_TRUE(set.contains(5));
    EXPECT_EQ(messagesOf(set), (std::vector<std::size_t>{1, 5}));
    set.clear();
    EXPECT_TRUE(set.empty());
}

TEST(MarkSet, StepsToNextAndPreviousShownMarkWrappingOnce) {
    MarkSet set;
    for (const std::size_t m : {2, 5, 8}) {
        set.toggle(m, m * 10);
    }
    const std::function<bool(std::size_t)> hidden5 = [](std::size_t m) { return m != 5; };
    // Each case steps from message from, down or up, with message 5 hidden when hideFive is set;
    // wrapped is true only when the step passes the end going down or the start going up, so from
    // 2 down with 5 hidden lands on 8 unwrapped.
    const struct {
        std::size_t from;
        bool down;
        bool hideFive;
        std::optional<std::size_t> message;
        bool wrapped;
    } cases[] = {
        {0, true, false, 2, false},  {2, true, false, 5, false},  {5, true, false, 8, false},
        {8, true, false, 2, true},   {9, true, false, 2, true},   {2, true, true, 8, false},
        {9, false, false, 8, false}, {8, false, false, 5, false}, {2, false, false, 8, true},
        {1, false, false, 8, true},  {8, false, true, 2, false},
    };
    for (const auto& c : cases) {
        const auto step =
            set.step(c.from, c.down, c.hideFive ? hidden5 : std::function<bool(std::size_t)>());
        ASSERT_TRUE(step.has_value()) << c.from << ' ' << c.down;
        EXPECT_EQ(step->message, c.message) << c.from << ' ' << c.down;
        EXPECT_EQ(step->wrapped, c.wrapped) << c.from << ' ' << c.down;
    }
    // The only mark, on the message itself, is reached by going round the log.
    MarkSet one;
    one.toggle(4, 40);
    const auto self = one.step(4, true, {});
    ASSERT_TRUE(self);
    EXPECT_EQ(self->message, 4u);
    EXPECT_TRUE(self->wrapped);
    // An empty set, or a predicate that shows no mark, gives no step at all.
    EXPECT_FALSE(MarkSet().step(0, true, {}));
    EXPECT_FALSE(set.step(0, true, [](std::size_t) { return false; }));
}

TEST(MarkSet, FileTextRoundTripsAndRefusesOtherText) {
    // The path holds a space, and the hash and one offset need more than 32 bits, so the text form
    // must keep all of them intact.
    KeptMarks kept{"/logs/a b.log", 1234, 0xdeadbeefcafe, {{1, 17}, {40, 99999999999}}};
    const auto read = readKeptMarks(writeKeptMarks(kept));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->path, kept.path);
    EXPECT_EQ(read->prefixLength, kept.prefixLength);
    EXPECT_EQ(read->prefixHash, kept.prefixHash);
    EXPECT_EQ(read->marks, kept.marks);
    // Refused: empty text, another number after the first words, a missing hash, a mark line with
    // one field and one with a non-number.
    for (const char* text : {"", "veltrace marks 2\n", "veltrace marks 1\npath x\nprefix 12\n",
                             "veltrace marks 1\npath x\nprefix 12 ab\n3\n",
                             "veltrace marks 1\npath x\nprefix 12 ab\n3 x\n"}) {
        EXPECT_FALSE(readKeptMarks(text)) << text;
    }
}

TEST(MarkSet, KeptMarksKnowTheirLogAfterGrowthButNotAnotherFile) {
    testing::ScratchDir dir;
    const std::string path = dir.write("a.log", logOf(3));
    KeptMarks kept = keptMarksKey(LogIndex::load(path));
    // The key covers the header and message 0 only, so appending messages keeps it valid while a
    // new header, a shorter file or another path does not.
    EXPECT_EQ(kept.prefixLength, logOf(1).size());

    dir.write("a.log", logOf(6));
    EXPECT_TRUE(marksBelongTo(kept, LogIndex::load(path)));
    dir.write("a.log", logOf(6, "K1205 another log\n"));
    EXPECT_FALSE(marksBelongTo(kept, LogIndex::load(path)));
    dir.write("a.log", "K1205\n");
    EXPECT_FALSE(marksBelongTo(kept, LogIndex::load(path)));
    kept.path = dir.write("b.log", logOf(3));
    EXPECT_FALSE(marksBelongTo(kept, LogIndex::load(path)));
}

TEST(MarkSet, KeepsOnlyMarksThatStillStartAMessage) {
    testing::ScratchDir dir;
    const std::string path = dir.write("a.log", logOf(5));
    const LogIndex log = LogIndex::load(path);
    const std::uint64_t second = log.markerOffset(MessageNumber(1)).value;
    const std::uint64_t fourth = log.markerOffset(MessageNumber(3)).value;
    MarkSet set;
    // Message 1 as it was; message 3 stored under an old number; an offset inside a message;
    // one past the end.
    set.keepValid({{1, second}, {0, fourth}, {2, second + 3}, {9, log.textEnd().value + 10}}, log);
    // keepValid goes by offset: the entry stored as 0 comes back as 3, the message whose marker is
    // at fourth, and the result stays sorted.
    EXPECT_EQ(set.marks(), (std::vector<Mark>{{1, second}, {3, fourth}}));
}

}  // namespace
}  // namespace veltrace
