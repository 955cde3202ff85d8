#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/calls/call_rules.h"
#include "log/calls/message_call_facts.h"
#include "log/index/log_index.h"
#include "log/row/time_line.h"

namespace veltrace {

enum class CallState : std::uint8_t {
    Unknown,    // no start message: the call began before the log
    Setup,      // started, neither alerted, answered nor cleared
    Ringing,    // alerted, not answered, not cleared
    InCall,     // answered, not cleared
    Completed,  // answered and cleared
    Rejected,   // cleared unanswered by the side that did not start it
    Cancelled,  // cleared unanswered by the side that started it
};

// "unknown", "setup", "ringing", "in call", "completed", "rejected", "cancelled".
std::string_view callStateName(CallState state);

// The times a call keeps: of its start (its first message with a time), of its first answer
// message, of its first clear message and of its end (the end message, else its last message
// with a time).
enum class CallTime : std::uint8_t { Start, Answer, Clear, End };
inline constexpr std::size_t kCallTimes = 4;

// One call of a log, kept in under a hundred bytes: texts are kept once in the table (numbers)
// or once for all calls (parties, TEIs, causes), times as places from which their texts are
// written again.
struct Call {
    static constexpr std::int64_t kNoPlace = INT64_MIN;

    std::uint32_t first = 0;  // its first and last message, counted from 0
    std::uint32_t last = 0;
    std::uint32_t messages = 0;  // how many messages it has
    // Milliseconds from its start to its first alert, answer or clear (kNoResponse: none came,
    // or without the times).
    static constexpr std::uint32_t kNoResponse = UINT32_MAX;
    std::uint32_t responseAfter = kNoResponse;
    std::uint64_t callReference = 0;
    // Where its times stand on the log's time line, in milliseconds (kNoPlace: unknown).
    std::int64_t places[kCallTimes] = {kNoPlace, kNoPlace, kNoPlace, kNoPlace};
    // How each time's text is written again from its place: the digits of its fraction of a
    // second (0 to 3); kNoText without a text, kOddText for a text kept as it stands.
    static constexpr std::uint8_t kNoText = 0xFF;
    static constexpr std::uint8_t kOddText = 0xFE;
    std::uint8_t timeDigits[kCallTimes] = {kNoText, kNoText, kNoText, kNoText};
    // Numbers of texts in the table's list of values (0: empty).
    std::uint32_t setupFrom = 0;
    std::uint32_t clearedBy = 0;
    std::uint32_t tei = 0;
    std::uint32_t cause = 0;  // of the table's causes (0: none)
    // The calling number, then the called one, in the table's numbers.
    std::uint32_t numbersAt = 0;
    std::uint16_t callingLength = 0;
    std::uint16_t calledLength = 0;
    bool started = false;
    bool alerted = false;
    bool answered = false;
    bool cleared = false;
    std::uint8_t teiRank = 0;  // what the TEI is of: 1 the first message, 2 start, 3 answer
    bool listed = false;       // among the changed calls not yet taken

    std::int64_t place(CallTime time) const { return places[static_cast<std::size_t>(time)]; }
};

CallState callState(const Call& call);
// answer − start, first clear − answer, end − start; none when a time is unknown.
std::optional<std::int64_t> answerMilliseconds(const Call& call);
std::optional<std::int64_t> talkMilliseconds(const Call& call);
std::optional<std::int64_t> durationMilliseconds(const Call& call);
// How long a started call waited for its first alert, answer or clear: up to it, or, when none
// came, up to logEnd (the place of the log's last time); none without those times.
std::optional<std::int64_t> waitMilliseconds(const Call& call, std::int64_t logEnd);

// The calls of a log, numbered in the order they were opened (so by their first messages): built
// from the messages given in log order, counted on as the log grows, never holding the log.
// Built in the load's own pass by a LoadCalls given to LogIndex::load, or by countOn alone;
// counted on by countOn with what LogIndex::extend returned, after which takeChangedCalls names
// the rows to show anew. callFields gives a call's row as veltrace-cli calls prints it, and a
// CallMembership answers the query term call:N over it.
// A call is opened by a start message for its key (a call still open under that key is left as
// it stands) or by any other message of a key that has no open call (a call that began before
// the log); an end message closes its call and frees the key. Not for use from two threads at
// once.
class CallTable {
public:
    // Fails with InvalidCallRules.
    explicit CallTable(const CallRules& rules = {});

    const CallRules& rules() const { return patterns_->rules; }
    const std::shared_ptr<const CallPatterns>& patterns() const { return patterns_; }

    const std::vector<Call>& calls() const { return calls_; }
    std::size_t size() const { return calls_.size(); }
    // Whether the call's key is still open in it: later messages may change it.
    bool isOpen(std::size_t call) const;
    // Where the last message with a time stands on the log's time line (Call::kNoPlace: none).
    std::int64_t lastPlace() const { return lastPlace_; }

    // The texts of a call; empty where unknown.
    std::string timeText(std::size_t call, CallTime time) const;
    std::string_view setupFrom(const Call& call) const { return values_.text(call.setupFrom); }
    std::string_view clearedBy(const Call& call) const { return values_.text(call.clearedBy); }
    std::string_view tei(const Call& call) const { return values_.text(call.tei); }
    std::string_view calling(const Call& call) const;
    std::string_view called(const Call& call) const;
    std::string_view causeNumber(const Call& call) const { return causes_[call.cause].first; }
    std::string_view causeText(const Call& call) const { return causes_[call.cause].second; }

    // Counts the log's messages from the first one not yet counted for good: what a load has
    // not counted, or what came as the log grew. changed is the first message that may differ
    // from when it was counted (as LogIndex::extend tells it); from an earlier one than counted
    // for good, all is counted again. The last messages of the log, which may still grow, are
    // counted until the next call. Fails with FileChanged.
    void countOn(const LogIndex& log, MessageNumber changed = MessageNumber(SIZE_MAX));
    // The calls (by number, ascending) that were added or changed since this was last asked:
    // those that the new messages touch, and those of the log's last kUnsettledMessages
    // messages, which are counted again.
    std::vector<std::uint32_t> takeChangedCalls();

    // Messages counted for good, and how many of the log's last ones that leaves out: a
    // message's end and its summary line may lie in the two messages after it, and the log's
    // growth is read again from the last message on (further back only where short messages'
    // summary lines reach into it).
    std::size_t settledMessages() const { return settled_; }
    static constexpr std::size_t kUnsettledMessages = 3;

    // Counts message m, the next in log order after those counted for good, for good.
    void settle(std::size_t m, const MessageCallFacts& facts);
    // Reads back from the log and counts for good the messages up to end.
    void settleUpTo(const LogIndex& log, std::size_t end);

private:
    // Texts met, each kept once and numbered from 1 (0 is the empty text).
    class TextList {
    public:
        std::uint32_t number(std::string_view text);
        std::string_view text(std::uint32_t number) const {
            return number == 0 ? std::string_view() : texts_[number - 1];
        }

    private:
        std::vector<std::string> texts_;
        std::map<std::string, std::uint32_t, std::less<>> numbers_;
    };

    void apply(std::size_t m, const MessageCallFacts& facts);
    void readBack(const LogIndex& log, std::size_t m);
    // Names the call among the changed ones, once until they are taken.
    void list(std::uint32_t call);
    Call& change(std::uint32_t call);
    void setOpen(std::uint64_t key, std::optional<std::uint32_t> call);
    void setTime(std::uint32_t call, CallTime time, std::optional<std::int64_t> place,
                 std::string_view text);
    // Sets map[key] to value, or removes it for none, undoably while journaling.
    template <typename Map>
    void setEntry(Map& map, typename Map::key_type key,
                  std::optional<typename Map::mapped_type> value);
    void rollBack();
    void clear();

    std::shared_ptr<const CallPatterns> patterns_;
    CallFactsReader reader_;
    MessageCallFacts facts_;
    std::string summary_;
    std::vector<char> bytes_;

    std::vector<Call> calls_;
    std::unordered_map<std::uint64_t, std::uint32_t> open_;  // call reference -> open call
    TimeLine timeLine_;
    std::int64_t lastPlace_ = Call::kNoPlace;
    TextList values_;
    // The causes met, each a number and a text, numbered from 1 (0 is none).
    std::vector<std::pair<std::string, std::string>> causes_{1};
    std::map<std::pair<std::string, std::string>, std::uint32_t> causeNumbers_;
    std::string numbers_;
    // Time texts that cannot be written again from their places, by call and time.
    std::unordered_map<std::uint64_t, std::string> oddTimes_;
    std::size_t settled_ = 0;
    std::vector<std::uint32_t> changed_;

    // While the last messages are counted until the next count: how to undo them.
    bool journaling_ = false;
    std::vector<std::function<void()>> undo_;
    std::size_t callsBefore_ = 0;
    TimeLine timeLineBefore_;
    std::int64_t lastPlaceBefore_ = Call::kNoPlace;
};

}  // namespace veltrace
