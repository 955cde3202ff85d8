/*
 * Counts calls with a zero-interval timer whose step settles messages of whatever log the source
 * returns at that moment, for up to 25 ms at a time, and stops when there is no log or it cannot
 * be read. start and setRules throw the table away and count again from the first message.
 * countGrowth starts over when a settled message changed, leaves the change to the running count,
 * or counts the new messages on at once once the count is complete. Every change of the table
 * drops the cached membership, and holds builds it anew from the table as it stands. callOf reads
 * a message's call key and looks it up among the counted calls.
 */
#include "calls/call_counting.h"

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "log/calls/message_call_facts.h"
#include "log/index/log_index.h"
#include "log/search/query_evaluator.h"

CallCounting::CallCounting(LogSource log, QObject* parent)
    : QObject(parent), log_(std::move(log)), table_(std::make_unique<veltrace::CallTable>()) {
    // A zero interval makes the timer fire each time the event loop has handled its waiting
    // events, so counting shares the loop with painting.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &CallCounting::step);
}

void CallCounting::start() {
    // The new table keeps the old table's rules but none of its calls.
    table_ = std::make_unique<veltrace::CallTable>(table_->rules());
    tableChanged();
    complete_ = false;
    // The first step runs once the change that asked for the count is over: a new log is then
    // in place.
    timer_.start();
}

void CallCounting::setRules(const veltrace::CallRules& rules) {
    table_ = std::make_unique<veltrace::CallTable>(rules);
    start();
}

void CallCounting::countGrowth(veltrace::MessageNumber changed) {
    const veltrace::LogIndex* log = log_();
    if (log == nullptr) {
        return;
    }
    // A change inside the settled part means calls already settled may read differently, so the
    // whole count starts over.
    if (changed.value < table_->settledMessages()) {
        start();
        return;
    }
    // While the count still runs, its later steps reach the changed messages anyway.
    if (!complete_) {
        return;
    }
    table_->countOn(*log, changed);
    tableChanged();
}

void CallCounting::tableChanged() {
    membership_.reset();
}

bool CallCounting::holds(const veltrace::QueryNode& term, veltrace::MessageNumber message,
                         std::string_view bytes) {
    if (!membership_) {
        membership_.emplace(*table_);
    }
    return membership_->holds(term, message, bytes);
}

std::optional<std::size_t> CallCounting::callOf(const veltrace::LogIndex& log,
                                                veltrace::MessageNumber message) const {
    std::vector<char> bytes;
    veltrace::readMessageBytes(log, message, bytes);
    veltrace::CallFactsReader reader(*table_->patterns());
    veltrace::MessageCallFacts facts;
    reader.read(std::nullopt, std::string_view(bytes.data(), bytes.size()), facts);
    if (!facts.key) {
        return std::nullopt;
    }
    // A key is open in one call at a time: the last call of the key begun at or before it.
    const std::vector<veltrace::Call>& calls = table_->calls();
    // Scanning backwards makes the first hit the latest call of the key begun at or before the
    // message. With calls of one key over 10..20 and 30..40, message 35 falls in the second call.
    // Message 25 skips the second call, meets the first, lies past its last message and gets none.
    for (std::size_t k = calls.size(); k-- > 0;) {
        const veltrace::Call& call = calls[k];
        if (call.callReference == *facts.key && call.first <= message.value) {
            return message.value <= call.last ? std::optional(k) : std::nullopt;
        }
    }
    return std::nullopt;
}

void CallCounting::step() {
    const veltrace::LogIndex* log = log_();
    if (log == nullptr) {
        timer_.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const std::size_t count = log->messageCount();
    // The last kUnsettledMessages are left out of settling because they may still grow. A log with
    // fewer messages than that gives settleEnd 0.
    const std::size_t settleEnd = count - std::min(count, veltrace::CallTable::kUnsettledMessages);
    constexpr std::size_t kMessagesBetweenLooks = 256;
    try {
        // Settling in slices of 256 messages lets the clock be checked between slices, so a step
        // overruns 25 ms by at most one slice.
        while (table_->settledMessages() < settleEnd && clock.elapsed() < kStepMilliseconds) {
            table_->settleUpTo(
                *log, std::min(settleEnd, table_->settledMessages() + kMessagesBetweenLooks));
        }
        if (table_->settledMessages() >= settleEnd) {
            // The last messages may still grow: counted until the next count, which is countOn's
            // (a complete table is never stepped again).
            table_->countOn(*log);
            complete_ = true;
            timer_.stop();
        }
    } catch (const veltrace::FileChanged&) {
        timer_.stop();
        tableChanged();
        emit logUnreadable();
        return;
    }
    tableChanged();
    emit progressed();
    if (complete_) {
        emit finished();
    }
}
