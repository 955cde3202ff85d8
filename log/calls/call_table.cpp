/*
 * Groups a log's messages into calls and renders their values. Each message's call facts go
 * through apply, which opens a new call on a start event or on a key with no open call, and
 * otherwise extends the call open for that key. apply records the call's times, TEI, numbers,
 * first response, answer, clear and cause. Messages before the last kUnsettledMessages are settled
 * for good. The rest are applied with journaling on, where every change pushes an undo closure, so
 * the next countOn can roll them back and read them again as the log grows. Call numbers that
 * changed gather in changed_ until takeChangedCalls hands them out.
 */
#include "log/calls/call_table.h"

#include <algorithm>
#include <cstdio>

#include "log/search/query_fields.h"

namespace veltrace {

namespace {

constexpr std::uint32_t kMillisecondsPerDay = 86'400'000;

// The text of a time of day with digits digits of its fraction: "12:03:44.125".
std::string timeOfDayText(std::uint32_t ofDay, std::uint8_t digits) {
    // Callers pass a value below one day, so the hours field stays two digits and the text fits in
    // the buffer.
    char text[24];
    const std::uint32_t seconds = ofDay / 1000;
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", seconds / 3600, seconds / 60 % 60,
                  seconds % 60, ofDay % 1000);
    // Cuts the formatted text: 0 digits keeps "HH:MM:SS" (8 characters), and d digits keeps the
    // dot and d fraction digits without rounding, so 2 gives "12:03:44.12". digits is at most 3 at
    // every call here.
    return std::string(text, digits == 0 ? 8 : 9 + digits);
}

std::uint8_t fractionDigits(std::string_view text) {
    const std::size_t dot = text.find('.');
    // Counts the characters after the first dot: "12:03:44.125" gives 3, and text without a dot
    // gives 0.
    return dot == std::string_view::npos ? 0 : static_cast<std::uint8_t>(text.size() - dot - 1);
}

std::optional<std::int64_t> between(const Call& call, CallTime from, CallTime to) {
    // A span needs both places; the result is the later place minus the earlier one.
    if (call.place(from) == Call::kNoPlace || call.place(to) == Call::kNoPlace) {
        return std::nullopt;
    }
    return call.place(to) - call.place(from);
}

}  // namespace

// call.state names the states; the names follow the states' order.
static_assert(kCallStateNames.size() == static_cast<std::size_t>(CallState::Cancelled) + 1);

std::string_view callStateName(CallState state) {
    return kCallStateNames[static_cast<std::size_t>(state)];
}

// The checks run in order: unstarted, then answered (completed once cleared), then unanswered and
// cleared. Such a call is cancelled when the side that cleared it is the side that sent the setup,
// else rejected. An open unanswered call is ringing once alerted, else in setup.
CallState callState(const Call& call) {
    if (!call.started) {
        return CallState::Unknown;
    }
    if (call.answered) {
        return call.cleared ? CallState::Completed : CallState::InCall;
    }
    if (call.cleared) {
        return call.clearedBy == call.setupFrom ? CallState::Cancelled : CallState::Rejected;
    }
    return call.alerted ? CallState::Ringing : CallState::Setup;
}

std::optional<std::int64_t> answerMilliseconds(const Call& call) {
    return between(call, CallTime::Start, CallTime::Answer);
}

std::optional<std::int64_t> talkMilliseconds(const Call& call) {
    return between(call, CallTime::Answer, CallTime::Clear);
}

std::optional<std::int64_t> durationMilliseconds(const Call& call) {
    return between(call, CallTime::Start, CallTime::End);
}

std::optional<std::int64_t> waitMilliseconds(const Call& call, std::int64_t logEnd) {
    const std::int64_t start = call.place(CallTime::Start);
    if (!call.started || start == Call::kNoPlace) {
        return std::nullopt;
    }
    // A recorded first response wins; otherwise an unanswered call has waited from its start to
    // logEnd.
    if (call.responseAfter != Call::kNoResponse) {
        return call.responseAfter;
    }
    if (logEnd == Call::kNoPlace) {
        return std::nullopt;
    }
    return logEnd - start;
}

// Interns texts: empty text is 0, and other texts get numbers from 1 in order of first sight, so a
// repeated text gets the same number.
std::uint32_t CallTable::TextList::number(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    if (const auto found = numbers_.find(text); found != numbers_.end()) {
        return found->second;
    }
    texts_.emplace_back(text);
    const auto number = static_cast<std::uint32_t>(texts_.size());
    numbers_.emplace(texts_.back(), number);
    return number;
}

CallTable::CallTable(const CallRules& rules)
    : patterns_(std::make_shared<const CallPatterns>(rules)), reader_(*patterns_) {}

std::string CallTable::timeText(std::size_t number, CallTime time) const {
    const Call& call = calls_[number];
    const auto which = static_cast<std::size_t>(time);
    const std::uint8_t digits = call.timeDigits[which];
    if (digits == Call::kNoText) {
        return {};
    }
    if (digits == Call::kOddText) {
        // A time whose text cannot be rebuilt from its place keeps its own text, keyed by call
        // number times kCallTimes plus the time's index.
        return oddTimes_.at(number * kCallTimes + which);
    }
    // Otherwise the text is rebuilt from the place, reduced to a time of day, with as many
    // fraction digits as the log showed.
    return timeOfDayText(static_cast<std::uint32_t>(call.places[which] % kMillisecondsPerDay),
                         digits);
}

bool CallTable::isOpen(std::size_t call) const {
    const auto open = open_.find(calls_[call].callReference);
    // A call is open only while open_ maps its reference to this very call; a later call with the
    // same reference replaces it there.
    return open != open_.end() && open->second == call;
}

std::string_view CallTable::calling(const Call& call) const {
    // numbers_ holds each start's calling digits and then its called digits, back to back from
    // numbersAt.
    return std::string_view(numbers_).substr(call.numbersAt, call.callingLength);
}

std::string_view CallTable::called(const Call& call) const {
    return std::string_view(numbers_).substr(call.numbersAt + call.callingLength,
                                             call.calledLength);
}

void CallTable::countOn(const LogIndex& log, MessageNumber changed) {
    // Undoes the unsettled messages applied by the previous countOn, so they are read again with
    // the log's current contents.
    rollBack();
    if (changed.value < settled_) {
        // A change inside the settled part cannot be undone, so the calls are rebuilt from the
        // first message.
        clear();
    }
    const std::size_t count = log.messageCount();
    // Settles everything except the last kUnsettledMessages without journaling; std::min keeps the
    // end at 0 when the log is shorter than that margin.
    settleUpTo(log, count - std::min(count, kUnsettledMessages));
    // From here every change is journaled, and the call count, time line and last place are saved
    // so rollBack can restore them.
    journaling_ = true;
    callsBefore_ = calls_.size();
    timeLineBefore_ = timeLine_;
    lastPlaceBefore_ = lastPlace_;
    for (std::size_t m = settled_; m < count; ++m) {
        readBack(log, m);
    }
}

std::vector<std::uint32_t> CallTable::takeChangedCalls() {
    // Calls cut by a rollback no longer exist, so they are not reported.
    std::erase_if(changed_, [&](std::uint32_t number) { return number >= calls_.size(); });
    std::sort(changed_.begin(), changed_.end());
    changed_.erase(std::unique(changed_.begin(), changed_.end()), changed_.end());
    for (const std::uint32_t number : changed_) {
        // Clearing listed lets the next change list the call again.
        calls_[number].listed = false;
    }
    std::vector<std::uint32_t> changed;
    changed.swap(changed_);
    return changed;
}

void CallTable::settle(std::size_t m, const MessageCallFacts& facts) {
    apply(m, facts);
    settled_ = m + 1;
}

void CallTable::settleUpTo(const LogIndex& log, std::size_t end) {
    for (; settled_ < end; ++settled_) {
        readBack(log, settled_);
    }
}

void CallTable::readBack(const LogIndex& log, std::size_t m) {
    const MessageNumber message(m);
    // A message without a summary line has an empty one here: neither gives a field. (While the
    // log loads, the index does not know yet where its lines end.)
    const MessageRecord record = log.record(message);
    summary_.resize(record.summaryLength);
    log.readRange(ByteOffset(record.summaryOffset), summary_.data(), summary_.size());
    const ByteOffset start = log.markerOffset(message);
    // The message runs from its marker to messageEnd; bytes_ and summary_ are buffers reused from
    // message to message.
    bytes_.resize(static_cast<std::size_t>(log.messageEnd(message) - start));
    log.readRange(start, bytes_.data(), bytes_.size());
    reader_.read(summary_, std::string_view(bytes_.data(), bytes_.size()), facts_);
    apply(m, facts_);
}

void CallTable::apply(std::size_t m, const MessageCallFacts& facts) {
    std::optional<std::int64_t> place;
    if (facts.timeOfDay) {
        // lastPlace_ follows the latest place, which waitMilliseconds uses as the end for calls
        // still waiting.
        timeLine_.take(*facts.timeOfDay);
        place = timeLine_.place();
        lastPlace_ = *place;
    }
    if (!facts.key) {
        return;
    }
    const std::uint64_t key = *facts.key;
    const auto message = static_cast<std::uint32_t>(m);
    std::uint32_t number = 0;
    const auto open = open_.find(key);
    // A start event always opens a new call, even while the key is open. A key with no open call
    // opens a call that is not started.
    if ((facts.events & kCallStart) != 0 || open == open_.end()) {
        number = static_cast<std::uint32_t>(calls_.size());
        Call opened;
        opened.first = message;
        opened.callReference = key;
        opened.started = (facts.events & kCallStart) != 0;
        calls_.push_back(opened);
        setOpen(key, number);
    } else {
        number = open->second;
    }

    // change journals the call and lists it as changed before it is modified.
    Call& call = change(number);
    call.last = message;
    ++call.messages;
    // The end message's time, else the last time: the time of the last message with one.
    if (place) {
        if (call.place(CallTime::Start) == Call::kNoPlace) {
            setTime(number, CallTime::Start, place, facts.time);
        }
        setTime(number, CallTime::End, place, facts.time);
    }
    // The TEI comes from the highest-ranked message: answer 3, start 2, any other 1. A rank-1 TEI
    // is taken only from the call's first message.
    const std::uint8_t teiRank = (facts.events & kCallAnswer) != 0  ? 3
                                 : (facts.events & kCallStart) != 0 ? 2
                                                                    : 1;
    if (teiRank > calls_[number].teiRank && (teiRank > 1 || call.messages == 1)) {
        Call& changing = change(number);
        changing.tei = values_.number(facts.tei);
        changing.teiRank = teiRank;
    }
    if ((facts.events & kCallStart) != 0) {
        Call& changing = change(number);
        changing.setupFrom = values_.number(facts.from);
        changing.numbersAt = static_cast<std::uint32_t>(numbers_.size());
        // Lengths are capped at UINT16_MAX, and exactly that many characters are appended, so
        // calling and called slice the same bytes back out.
        changing.callingLength =
            static_cast<std::uint16_t>(std::min<std::size_t>(facts.calling.size(), UINT16_MAX));
        changing.calledLength =
            static_cast<std::uint16_t>(std::min<std::size_t>(facts.called.size(), UINT16_MAX));
        if (journaling_) {
            // The undo truncates numbers_ to its length before this append.
            undo_.push_back([this, size = numbers_.size()] { numbers_.resize(size); });
        }
        numbers_.append(facts.calling, 0, changing.callingLength);
        numbers_.append(facts.called, 0, changing.calledLength);
    }
    const std::int64_t start = calls_[number].place(CallTime::Start);
    // The first alert, answer or clear that has a place fixes responseAfter as the time since
    // start. It is clamped to 0..kNoResponse-1 so it never equals the "none" value; for example, a
    // start at place 1000 and an answer at 4500 give 3500.
    if ((facts.events & (kCallAlert | kCallAnswer | kCallClear)) != 0 && place &&
        start != Call::kNoPlace && calls_[number].responseAfter == Call::kNoResponse) {
        change(number).responseAfter = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(*place - start, 0, Call::kNoResponse - 1));
    }
    if ((facts.events & kCallAlert) != 0) {
        change(number).alerted = true;
    }
    // Only the first answer sets the answer time.
    if ((facts.events & kCallAnswer) != 0 && !calls_[number].answered) {
        change(number).answered = true;
        setTime(number, CallTime::Answer, place, facts.time);
    }
    if ((facts.events & kCallClear) != 0) {
        // Only the first clear sets who cleared and the clear time; a later clear message can
        // still supply a cause.
        if (!calls_[number].cleared) {
            Call& changing = change(number);
            changing.cleared = true;
            changing.clearedBy = values_.number(facts.from);
            setTime(number, CallTime::Clear, place, facts.time);
        }
        if (facts.hasCause && calls_[number].cause == 0) {
            std::pair<std::string, std::string> cause(facts.causeNumber, facts.causeText);
            // Each distinct pair of cause number and text is stored once in causes_, and
            // causeNumbers_ maps the pair to its index.
            auto [found, added] =
                causeNumbers_.emplace(cause, static_cast<std::uint32_t>(causes_.size()));
            if (added) {
                causes_.push_back(std::move(cause));
            }
            change(number).cause = found->second;
        }
    }
    if ((facts.events & kCallEnd) != 0) {
        // An end event closes the key, so the key's next message opens a new call.
        setOpen(key, std::nullopt);
    }
}

void CallTable::list(std::uint32_t number) {
    // listed keeps a call in changed_ at most once between takes.
    if (!calls_[number].listed) {
        calls_[number].listed = true;
        changed_.push_back(number);
    }
}

Call& CallTable::change(std::uint32_t number) {
    if (journaling_) {
        // Snapshots the call before the change. The undo restores the snapshot only if the call
        // survived rollBack's resize, and lists it again because it changed back.
        undo_.push_back([this, number, before = calls_[number]] {
            if (number < calls_.size()) {
                calls_[number] = before;
                calls_[number].listed = false;  // the list may have been taken since
                list(number);
            }
        });
    }
    list(number);
    return calls_[number];
}

void CallTable::setOpen(std::uint64_t key, std::optional<std::uint32_t> number) {
    setEntry(open_, key, number);
}

void CallTable::setTime(std::uint32_t number, CallTime time, std::optional<std::int64_t> place,
                        std::string_view text) {
    const auto which = static_cast<std::size_t>(time);
    Call& call = change(number);
    call.places[which] = place.value_or(Call::kNoPlace);
    const std::uint64_t oddKey = std::uint64_t{number} * kCallTimes + which;
    std::uint8_t digits = Call::kNoText;
    if (!text.empty()) {
        digits = fractionDigits(text);
        // A text is odd when there is no place, when it has more than 3 fraction digits, or when
        // rebuilding it from the place gives other text; for example, "12:03:44,125" has no dot
        // and rebuilds as "12:03:44".
        if (!place || digits > 3 ||
            timeOfDayText(static_cast<std::uint32_t>(*place % kMillisecondsPerDay), digits) !=
                text) {
            digits = Call::kOddText;
        }
    }
    // oddTimes_ is touched only when the new or old text is odd: a new odd text is stored, and an
    // odd text replaced by a regular one is erased.
    if (digits == Call::kOddText || call.timeDigits[which] == Call::kOddText) {
        setEntry(oddTimes_, oddKey,
                 digits == Call::kOddText ? std::optional<std::string>(text) : std::nullopt);
    }
    call.timeDigits[which] = digits;
}

template <typename Map>
void CallTable::setEntry(Map& map, typename Map::key_type key,
                         std::optional<typename Map::mapped_type> value) {
    // Journals the previous entry or its absence, so the undo puts the map back exactly as it was.
    if (journaling_) {
        std::optional<typename Map::mapped_type> before;
        if (const auto found = map.find(key); found != map.end()) {
            before = found->second;
        }
        undo_.push_back([&map, key, before] {
            if (before) {
                map[key] = *before;
            } else {
                map.erase(key);
            }
        });
    }
    if (value) {
        map[key] = std::move(*value);
    } else {
        map.erase(key);
    }
}

void CallTable::rollBack() {
    if (!journaling_) {
        return;
    }
    journaling_ = false;
    // New calls are cut first; undos for calls at or past callsBefore_ find them gone and do
    // nothing.
    calls_.resize(callsBefore_);
    // Undos run newest first, so each value ends up as it was before the first journaled change.
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo) {
        (*undo)();
    }
    undo_.clear();
    timeLine_ = timeLineBefore_;
    lastPlace_ = lastPlaceBefore_;
}

void CallTable::clear() {
    // Resets the calls, the open keys, the time line and the numbers, and sets settled_ to 0 so
    // the next settle starts at the first message.
    calls_.clear();
    open_.clear();
    timeLine_ = {};
    lastPlace_ = Call::kNoPlace;
    numbers_.clear();
    oddTimes_.clear();
    settled_ = 0;
}

}  // namespace veltrace
