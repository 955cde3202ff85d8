#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "log/index/log_index.h"
#include "log/scan/block_consumer.h"
#include "log/search/text_matcher.h"

namespace veltrace {

// Called with a message that matches; returning false ends the search.
using MatchSink = std::function<bool(MessageNumber message)>;

// Decides which messages match, over bytes of the log that hold whole messages. The searched
// text of a message is its summary line (two below its marker line) and the lines its panes
// show: the content lines, without those before the first layer header when it has one. The
// marker line, the line below it and the last line before the next marker are not searched,
// nor is anything before the first marker. Lines are matched one by one, each whole however
// long; the lines that cannot match are passed over by the matcher's quick look. A line on which
// an expression needs more work than allowed fails the search with MatchLimitExceeded, naming
// the line; pace, when given, is asked before each line that is matched.
class MessageSweep {
public:
    explicit MessageSweep(const TextMatcher& matcher) : matcher_(matcher) {}

    // Searches the messages [first, last) of log, whose bytes are [offset, offset + size): from
    // the marker line of first to that of last, or to the text's end. Reports each matching
    // message once, in ascending order; a message whose summary line lies below the next marker
    // (it has fewer than three lines of its own) is reported from the bytes that hold that line,
    // so a report can name a message before first. Returns false once sink has ended the search.
    bool search(const LogIndex& log, const char* bytes, ByteOffset offset, std::size_t size,
                MessageNumber first, MessageNumber last, const MatchSink& sink,
                SearchPace* pace = nullptr);

private:
    // Walks the lines of the message being searched, from its marker line down to a hit.
    struct Walk {
        MessageNumber message;
        std::uint64_t lines;    // number of lines of the message
        std::size_t lineStart;  // start of line number `line` (in the bytes)
        std::uint64_t line;     // from 0 at the marker line
        bool headerSeen;        // a layer header among the content lines passed
        int headerBelow;        // a layer header further down: -1 not known yet, 0, 1
    };

    const TextMatcher& matcher_;
};

// Searches a log while it loads: takes the blocks of the file as the load reads them, after the
// load has found their markers, and reports matching messages as soon as their ends are known.
// Keeps a copy of the bytes of the one message not yet ended at each block's end.
class LoadSearch : public BlockConsumer {
public:
    LoadSearch(const TextMatcher& matcher, MatchSink sink)
        : sweep_(matcher), sink_(std::move(sink)) {}

    // Rides along with the load: each block is searched on the loading thread once its
    // messages are in the index, while the workers read and scan the next ones.
    void consumeBlock(std::size_t, std::uint64_t, std::string_view, const BlockMarkers&) override {}
    void blockStitched(const LogIndex& index, std::size_t, std::uint64_t offset,
                       std::string_view bytes) override {
        block(index, index.messageCount(), bytes.data(), bytes.size(), offset);
    }

    // Bytes [offset, offset + size) of the file, the blocks in file order; log holds at least
    // the messagesKnown messages whose markers lie before the block's end.
    void block(const LogIndex& log, std::size_t messagesKnown, const char* bytes, std::size_t size,
               std::uint64_t offset);
    // The load is complete: searches the last messages.
    void finish(const LogIndex& log);

private:
    // A marker line may start a few bytes before the block in which the load finds it.
    static constexpr std::size_t kKeptBytes = 8;

    MessageSweep sweep_;
    MatchSink sink_;
    MessageNumber next_;       // the first message not searched yet
    std::vector<char> carry_;  // the bytes from the marker of next_ (or a few) to the block end
    std::uint64_t carryOffset_ = 0;
    bool ended_ = false;
};

// The viewer reads the log in blocks of whole messages of about this size.
inline constexpr std::uint64_t kSearchBlockBytes = std::uint64_t{256} << 10;

// Called after each block and, while a block takes long, every few hundredths of a second
// within it; returning false cancels the search.
using SearchProgress = std::function<bool(std::uint64_t bytesDone, std::uint64_t totalBytes)>;

// The end of a block of whole messages of log from first, before last: as many as fit in
// blockBytes from the marker line of first, at least one.
MessageNumber wholeMessagesEnd(const LogIndex& log, MessageNumber first, MessageNumber last,
                               std::uint64_t blockBytes);

// Tells a search's progress at most every few hundredths of a second when asked, so that the
// windows stay painted and Cancel is seen soon even while one block or one line takes long.
class ProgressPace : public SearchPace {
public:
    ProgressPace(const SearchProgress& progress, std::uint64_t totalBytes)
        : progress_(progress), totalBytes_(totalBytes) {}

    // How far the search got.
    void reached(std::uint64_t bytesDone) { done_ = bytesDone; }
    // Tells the progress now; false once the search is cancelled.
    bool report();
    // Tells it when it was last told long enough ago.
    bool goOn() override;

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{40};

    const SearchProgress& progress_;
    std::uint64_t totalBytes_;
    std::uint64_t done_ = 0;
    Clock::time_point last_{};  // long ago: the first question is answered with a report
};

struct FoundMessage {
    MessageNumber message;
    bool wrapped;  // the search went past one end of the log and on from the other
};

// The first matching message in list order from start on (down) or the last from start back
// (up), going on from the other end of the log once when the search meets one end; start itself
// is searched last. Fails with SearchCancelled.
// Only messages for which shown is true count, when it is given. The file is read in blocks of
// whole messages of about blockBytes.
std::optional<FoundMessage> findMessage(const LogIndex& log, const TextMatcher& matcher,
                                        MessageNumber start, bool down,
                                        const SearchProgress& progress = {},
                                        std::uint64_t blockBytes = kSearchBlockBytes,
                                        const std::function<bool(MessageNumber)>& shown = {});

// Every matching message in list order, 4 bytes each. Fails with SearchCancelled.
std::vector<std::uint32_t> filterMessages(const LogIndex& log, const TextMatcher& matcher,
                                          const SearchProgress& progress = {},
                                          std::uint64_t blockBytes = kSearchBlockBytes);

// The matching messages from first on, in list order: what a filter adds for the messages that
// came when the log grew. Fails with SearchCancelled.
std::vector<std::uint32_t> filterMessagesFrom(const LogIndex& log, const TextMatcher& matcher,
                                              MessageNumber first,
                                              const SearchProgress& progress = {},
                                              std::uint64_t blockBytes = kSearchBlockBytes);

// Whether the summary line of message i matches.
bool summaryLineMatches(const LogIndex& log, const TextMatcher& matcher, MessageNumber i);

// The error of a line of message i on which an expression needs more work than allowed, naming
// both as a person counts them, from 1.
MatchLimitExceeded lineNeedsTooMuchWork(const MatchLimitExceeded& error, LineNumber line,
                                        MessageNumber message);

}  // namespace veltrace
