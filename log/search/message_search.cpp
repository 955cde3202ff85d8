/*
 * Finds the messages whose searched text holds a match, meaning their summary line and the content
 * lines their panes show. MessageSweep::search walks a buffer of consecutive messages, jumping
 * from one candidate the matcher proposes to the next and counting lines only as far as each
 * candidate. BlockSearch feeds it blocks of whole messages read from the file, and LoadSearch
 * feeds it the bytes of a log still being loaded, carrying unfinished messages between blocks.
 * findMessage and filterMessages decide what to do with each reported message, while ProgressPace
 * spaces out progress reports and cancellation checks.
 */
#include "log/search/message_search.h"

#include <algorithm>
#include <string>

#include "common/aligned_read_buffer.h"
#include "common/line_scanner.h"
#include "log/index/message_panes.h"

namespace veltrace {

namespace {

// The end of the line that starts at p, and where the next line starts.
struct LineBounds {
    const char* end;
    const char* next;
};

// A CR followed by LF is skipped as one line end; a line that runs to limit unterminated gets end
// and next both at limit.
LineBounds lineEndFrom(const char* p, const char* limit) {
    const char* end = findLineEndOrNul(p, limit);
    const char* next = end;
    if (next < limit) {
        ++next;
        if (*end == '\r' && next < limit && *next == '\n') {
            ++next;
        }
    }
    return {end, next};
}

bool lineMatches(const TextMatcher& matcher, std::string_view line, SearchPace* pace,
                 LineNumber lineNumber, MessageNumber message) {
    try {
        // Only whether any match exists matters here, so the search starts at byte 0.
        return matcher.findInLine(line, 0, pace).has_value();
    } catch (const MatchLimitExceeded& error) {
        throw lineNeedsTooMuchWork(error, lineNumber, message);
    }
}

}  // namespace

MatchLimitExceeded lineNeedsTooMuchWork(const MatchLimitExceeded& error, LineNumber line,
                                        MessageNumber message) {
    return MatchLimitExceeded("the expression is too costly on line " +
                              std::to_string(line.value + 1) + " of the log (message " +
                              std::to_string(message.shown()) + "): " + error.what());
}

bool MessageSweep::search(const LogIndex& log, const char* bytes, ByteOffset offset,
                          std::size_t size, MessageNumber first, MessageNumber last,
                          const MatchSink& sink, SearchPace* pace) {
    if (first >= last) {
        return true;
    }
    const char* const limit = bytes + size;
    auto startOf = [&](MessageNumber m) {
        return static_cast<std::size_t>(log.markerOffset(m) - offset);
    };
    auto beginWalk = [&](MessageNumber m) {
        return Walk{m, log.msgIndexEntry(m + 1) - log.msgIndexEntry(m), startOf(m), 0, false, -1};
    };
    auto isContent = [](const Walk& walk, std::uint64_t line) {
        return line >= 3 && line + 2 <= walk.lines;
    };
    Walk walk = beginWalk(first);
    std::size_t pos = walk.lineStart;
    while (pos < size) {
        // nextCandidate skips ahead to the next place a match might start; reaching limit means no
        // match is left in these bytes.
        const char* candidate = matcher_.nextCandidate(bytes + pos, limit);
        if (candidate == limit) {
            return true;
        }
        const auto at = static_cast<std::size_t>(candidate - bytes);
        // A candidate past the next message's marker moves the walk to the last message that
        // starts at or before it, never past last - 1, skipping messages that hold no candidate.
        if (walk.message + 1 < last && startOf(walk.message + 1) <= at) {
            MessageNumber m = walk.message + 1;
            while (m + 1 < last && startOf(m + 1) <= at) {
                ++m;
            }
            walk = beginWalk(m);
        }
        // Down the lines to the one that holds the candidate.
        LineBounds line = lineEndFrom(bytes + walk.lineStart, limit);
        // Lines are counted only from the walk's current line down to the candidate's, so the work
        // per message follows its candidates. On the way, the first layer header among the content
        // lines is noted.
        while (line.next <= candidate && line.next < limit) {
            if (isContent(walk, walk.line) && !walk.headerSeen &&
                isLayerHeaderLine(std::string_view(
                    bytes + walk.lineStart,
                    static_cast<std::size_t>(line.end - (bytes + walk.lineStart))))) {
                walk.headerSeen = true;
            }
            walk.lineStart = static_cast<std::size_t>(line.next - bytes);
            ++walk.line;
            line = lineEndFrom(line.next, limit);
        }
        const std::string_view text(bytes + walk.lineStart,
                                    static_cast<std::size_t>(line.end - (bytes + walk.lineStart)));
        const std::size_t afterLine = static_cast<std::size_t>(line.next - bytes);

        // Whose searched text the line belongs to, if anyone's.
        std::optional<MessageNumber> owner;
        // lineNumber indexes the log's lines: the message's first entry plus the line within it.
        const LineNumber lineNumber = log.msgIndexEntry(walk.message) + walk.line;
        if (walk.line == 2) {
            owner = walk.message;
        } else if (walk.line < 2) {
            // The summary line of a message with fewer than three lines of its own.
            for (std::size_t back = 1; back <= 2 && back <= walk.message.value; ++back) {
                const MessageNumber before(walk.message.value - back);
                if (log.msgIndexEntry(before) + 2 == lineNumber) {
                    owner = before;
                }
            }
        } else if (isContent(walk, walk.line)) {
            // A content line counts when a layer header was seen above it or it is one itself;
            // before any header, it counts only if the message has no header at all.
            bool inPane = walk.headerSeen || isLayerHeaderLine(text);
            if (!inPane) {
                // The look for a header further down happens once per message, and its answer is
                // cached in headerBelow as 0 or 1.
                if (walk.headerBelow < 0) {
                    walk.headerBelow = 0;
                    const char* p = line.next;
                    for (std::uint64_t n = walk.line + 1; n + 2 <= walk.lines && p < limit; ++n) {
                        const LineBounds below = lineEndFrom(p, limit);
                        if (isLayerHeaderLine(
                                std::string_view(p, static_cast<std::size_t>(below.end - p)))) {
                            walk.headerBelow = 1;
                            break;
                        }
                        p = below.next;
                    }
                }
                // Without any layer header the whole content is shown in the top pane.
                inPane = walk.headerBelow == 0;
            }
            if (inPane) {
                owner = walk.message;
            }
        }
        // pace is asked only for lines that are about to be matched, and a stop throws
        // SearchCancelled.
        if (owner && pace != nullptr && !pace->goOn()) {
            throw SearchCancelled();
        }
        if (owner && lineMatches(matcher_, text, pace, lineNumber, *owner)) {
            // A false from sink ends the whole search with false.
            if (!sink(*owner)) {
                return false;
            }
            // Once the walk's own message has matched, its remaining lines cannot change the
            // result, so the search jumps to the next message's marker, or to the end when this
            // was the last message.
            if (*owner == walk.message) {
                // The rest of this message need not be searched.
                pos = walk.message + 1 < last ? startOf(walk.message + 1) : size;
                if (walk.message + 1 < last) {
                    walk = beginWalk(walk.message + 1);
                }
                continue;
            }
        }
        // A line that does not match, or that matches for an earlier message's summary, moves the
        // search on to the following line.
        pos = afterLine;
    }
    return true;
}

// Searches the messages of a log being loaded as its bytes arrive in blocks at offset, with
// messagesKnown messages indexed so far. The last known message is held back because it may still
// grow, and bytes of messages that began in earlier blocks are carried in carry_, starting at
// carryOffset_, until those messages end.
void LoadSearch::block(const LogIndex& loaded, std::size_t messagesKnown, const char* bytes,
                       std::size_t size, std::uint64_t offset) {
    const std::size_t count = messagesKnown;
    if (ended_) {
        return;
    }
    auto report = [this](MessageNumber message) {
        if (!sink_(message)) {
            ended_ = true;
        }
        return !ended_;
    };
    auto carriedFrom = [&](MessageNumber message) {
        return static_cast<std::size_t>(loaded.markerOffset(message).value - carryOffset_);
    };
    // Messages that start in the carried bytes and have ended by now.
    MessageNumber startedBefore = next_;
    // startedBefore ends as the first message from next_ on whose marker is at or past this
    // block's start; the messages before it began in carried bytes.
    while (startedBefore.value < count && loaded.markerOffset(startedBefore).value < offset) {
        ++startedBefore;
    }
    // stop never passes count - 1, so the last known message waits; the conditional keeps a count
    // of 0 from wrapping.
    if (const MessageNumber stop(std::min(startedBefore.value, count - (count > 0 ? 1 : 0)));
        stop > next_) {
        const std::uint64_t end = loaded.markerOffset(stop).value;
        // The carried messages end at stop's marker, which may lie inside this block; the block's
        // bytes up to that point complete them.
        if (end > offset) {
            carry_.insert(carry_.end(), bytes, bytes + (end - offset));
        }
        const std::size_t from = carriedFrom(next_);
        sweep_.search(loaded, carry_.data() + from, ByteOffset(carryOffset_ + from),
                      static_cast<std::size_t>(end - carryOffset_) - from, next_, stop, report);
        next_ = stop;
        // When stop's marker lies in this block, the carry is used up. Otherwise stop is the last
        // known message, still inside the carry, so the bytes are kept.
        if (end >= offset) {
            carry_.clear();
        }
    }
    if (ended_) {
        return;
    }
    // next_ can still start before this block only when it is the last known message and began in
    // the carry.
    if (next_.value < count && loaded.markerOffset(next_).value < offset) {
        // The carried message goes on through this block.
        carry_.insert(carry_.end(), bytes, bytes + size);
        return;
    }
    // Messages that start in this block, except the last known one, are searched straight from the
    // block without copying; for example, with next_ at 10 and count at 14, that is messages 10 to
    // 12.
    if (next_.value + 1 < count) {
        const MessageNumber last(count - 1);
        const auto from = static_cast<std::size_t>(loaded.markerOffset(next_).value - offset);
        const auto to = static_cast<std::size_t>(loaded.markerOffset(last).value - offset);
        sweep_.search(loaded, bytes + from, ByteOffset(offset + from), to - from, next_, last,
                      report);
        next_ = last;
    }
    // Carried on: the message not ended yet, or the block's last bytes, where the marker line of
    // a message found in the next block may start.
    std::size_t keepFrom = size - std::min<std::size_t>(size, kKeptBytes);
    if (next_.value < count) {
        keepFrom = static_cast<std::size_t>(loaded.markerOffset(next_).value - offset);
    }
    carry_.assign(bytes + keepFrom, bytes + size);
    carryOffset_ = offset + keepFrom;
}

void LoadSearch::finish(const LogIndex& log) {
    const std::size_t count = log.messageCount();
    if (ended_ || next_.value >= count) {
        return;
    }
    // When loading ends, the carried messages from next_ up to the final count are searched, with
    // the end clamped to textEnd so that carried bytes past the text are left out.
    const auto from = static_cast<std::size_t>(log.markerOffset(next_).value - carryOffset_);
    const auto end = static_cast<std::size_t>(
        std::min<std::uint64_t>(carryOffset_ + carry_.size(), log.textEnd().value) - carryOffset_);
    sweep_.search(log, carry_.data() + from, ByteOffset(carryOffset_ + from), end - from, next_,
                  MessageNumber(count), [this](MessageNumber message) { return sink_(message); });
    // Assigning an empty vector releases the carry, and setting next_ to count makes later calls
    // return at once.
    carry_ = {};
    next_ = MessageNumber(count);
}

namespace {

// Searches the messages [from, to) in blocks read from the file and reports those that match
// in ascending order. Returns false once sink has ended the search.
class BlockSearch {
public:
    BlockSearch(const LogIndex& log, const TextMatcher& matcher, const SearchProgress& progress,
                std::uint64_t blockBytes)
        : log_(log),
          sweep_(matcher),
          pace_(progress, log.textEnd().value),
          blockBytes_(blockBytes) {}

    bool search(MessageNumber from, MessageNumber to, const MatchSink& sink) {
        const MessageNumber count(log_.messageCount());
        for (MessageNumber a = from; a < to;) {
            const MessageNumber b = wholeMessagesEnd(log_, a, to, blockBytes_);
            // A message with fewer than three lines has its summary line in one of the two
            // messages below it.
            const MessageNumber readTo = b == to ? std::min(to + 2, count) : b;
            bool stopped = false;
            read(a, readTo);
            sweep_.search(
                log_, bytes_, log_.markerOffset(a), size_, a, readTo,
                [&](MessageNumber message) {
                    // Owners before from are summary lines of earlier messages found in the
                    // block's first lines; they are ignored and the sweep goes on.
                    if (message < from) {
                        return true;
                    }
                    if (message >= to) {
                        // An owner at or past to can only come from the extra messages of the last
                        // block; returning false ends that sweep without setting stopped, and the
                        // loop then ends because b equals to.
                        return false;
                    }
                    stopped = !sink(message);
                    return !stopped;
                },
                &pace_);
            if (stopped) {
                return false;
            }
            a = b;
        }
        return true;
    }

    // The last matching message in [from, to), searched block by block from the end.
    std::optional<MessageNumber> lastMatch(MessageNumber from, MessageNumber to,
                                           const std::function<bool(MessageNumber)>& shown) {
        // Blocks are taken from the end backwards. Within a block every match is seen and the last
        // shown one is kept, so the first block from the end with any shown match gives the
        // answer.
        for (MessageNumber b = to; b > from;) {
            const MessageNumber a = blockStartBefore(b, from);
            std::optional<MessageNumber> last;
            search(a, b, [&](MessageNumber message) {
                if (!shown || shown(message)) {
                    last = message;
                }
                return true;
            });
            if (last) {
                return last;
            }
            b = a;
        }
        return std::nullopt;
    }

private:
    // Binary search for the earliest message in [from, b - 1] whose marker lies within blockBytes
    // of b's start. It returns at most b - 1, so each block holds at least one message and the
    // backward walk always moves.
    MessageNumber blockStartBefore(MessageNumber b, MessageNumber from) const {
        const ByteOffset stop = log_.messageStartOrEnd(b);
        std::size_t low = from.value;
        std::size_t high = b.value - 1;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (stop - log_.markerOffset(MessageNumber(mid)) <= blockBytes_) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        return MessageNumber(low);
    }

    void read(MessageNumber a, MessageNumber b) {
        const ByteOffset start = log_.markerOffset(a);
        size_ = static_cast<std::size_t>(log_.messageStartOrEnd(b) - start);
        char* const into = buffer_.place(start.value, size_);
        log_.readRange(start, into, size_);
        // bytes_ points at the placed bytes until the next read replaces them.
        bytes_ = into;
        // done_ sums the bytes read and drives progress; report is asked after every block, and a
        // false throws SearchCancelled.
        done_ += size_;
        pace_.reached(done_);
        if (!pace_.report()) {
            throw SearchCancelled();
        }
    }

    const LogIndex& log_;
    MessageSweep sweep_;
    ProgressPace pace_;
    std::uint64_t blockBytes_;
    AlignedReadBuffer buffer_;
    const char* bytes_ = nullptr;  // the last block read, in buffer_
    std::size_t size_ = 0;
    std::uint64_t done_ = 0;
};

}  // namespace

// Binary search for the largest end in [first + 1, last] whose start lies within blockBytes of
// first's marker; the lower bound first + 1 gives a single oversized message a block of its own.
MessageNumber wholeMessagesEnd(const LogIndex& log, MessageNumber first, MessageNumber last,
                               std::uint64_t blockBytes) {
    const ByteOffset start = log.markerOffset(first);
    std::size_t low = first.value + 1;
    std::size_t high = last.value;
    while (low < high) {
        // mid rounds up so that low = mid always moves. For example, with markers at 0, 40 and 90,
        // message 3 starting at 150, blockBytes 100 and last 3: mid 2 fits (90) and mid 3 does not
        // (150), so the block is messages 0 and 1.
        const std::size_t mid = low + (high - low + 1) / 2;
        if (log.messageStartOrEnd(MessageNumber(mid)) - start <= blockBytes) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    return MessageNumber(low);
}

bool ProgressPace::report() {
    last_ = Clock::now();
    // The total is raised to done_ when more bytes were read than the pace started with, so the
    // reported fraction never exceeds one; with no progress callback the search goes on.
    return !progress_ || progress_(done_, std::max(done_, totalBytes_));
}

bool ProgressPace::goOn() {
    // The callback is asked at most once per kInterval; between reports goOn returns true without
    // calling it.
    return !progress_ || Clock::now() - last_ < kInterval || report();
}

// Downward, the search runs from after start to the end, then wraps from 0 through start itself
// and flags the wrapped hit. Upward, it takes the last match before start, then wraps to the last
// match from start on. Matches that shown rejects are passed over.
std::optional<FoundMessage> findMessage(const LogIndex& log, const TextMatcher& matcher,
                                        MessageNumber start, bool down,
                                        const SearchProgress& progress, std::uint64_t blockBytes,
                                        const std::function<bool(MessageNumber)>& shown) {
    const MessageNumber count(log.messageCount());
    if (count.value == 0) {
        return std::nullopt;
    }
    // A start past the last message is clamped to it, and an empty log has nothing to find.
    start = std::min(start, MessageNumber(count.value - 1));
    BlockSearch blocks(log, matcher, progress, blockBytes);
    if (down) {
        std::optional<FoundMessage> found;
        auto take = [&](bool wrapped) {
            return [&found, &shown, wrapped](MessageNumber message) {
                if (shown && !shown(message)) {
                    return true;
                }
                found = FoundMessage{message, wrapped};
                // Returning false stops the search, so search returns false and found holds the
                // first shown match.
                return false;
            };
        };
        if (!blocks.search(start + 1, count, take(false)) ||
            !blocks.search(MessageNumber(0), start + 1, take(true))) {
            return found;
        }
        return std::nullopt;
    }
    if (const auto before = blocks.lastMatch(MessageNumber(0), start, shown)) {
        return FoundMessage{*before, false};
    }
    if (const auto after = blocks.lastMatch(start, count, shown)) {
        return FoundMessage{*after, true};
    }
    return std::nullopt;
}

std::vector<std::uint32_t> filterMessages(const LogIndex& log, const TextMatcher& matcher,
                                          const SearchProgress& progress,
                                          std::uint64_t blockBytes) {
    return filterMessagesFrom(log, matcher, MessageNumber(0), progress, blockBytes);
}

std::vector<std::uint32_t> filterMessagesFrom(const LogIndex& log, const TextMatcher& matcher,
                                              MessageNumber first, const SearchProgress& progress,
                                              std::uint64_t blockBytes) {
    std::vector<std::uint32_t> shown;
    const MessageNumber count(log.messageCount());
    // first is clamped to count so that count - first cannot wrap.
    first = std::min(first, count);
    // Reserved pages cost nothing until written, so a filter that keeps every message never
    // holds more than 4 bytes for each.
    shown.reserve(count - first);
    BlockSearch(log, matcher, progress, blockBytes)
        .search(first, count, [&](MessageNumber message) {
            shown.push_back(static_cast<std::uint32_t>(message.value));
            return true;
        });
    return shown;
}

bool summaryLineMatches(const LogIndex& log, const TextMatcher& matcher, MessageNumber i) {
    // A message without a summary line never matches here.
    if (!log.hasSummaryLine(i)) {
        return false;
    }
    try {
        return matcher.findInLine(log.summaryLine(i)).has_value();
    } catch (const MatchLimitExceeded& error) {
        throw lineNeedsTooMuchWork(error, log.msgIndexEntry(i) + 2, i);
    }
}

}  // namespace veltrace
