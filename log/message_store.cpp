/*
 * Keeps message records compactly in chunks of kChunkMessages entries, split into groups of 1 <<
 * kGroupShift. Each entry holds 32-bit distances from its group's first marker line and offset,
 * plus the gap from marker to summary. A record whose distances do not fit is marked with kOutlier
 * in lineDelta and kept whole in outliers_, keyed by its index. The slot arithmetic with masks
 * needs both sizes to be powers of two.
 */
#include "log/message_store.h"

namespace veltrace {

namespace {

// A summary offset below the marker offset, such as an unset 0, wraps to a huge gap here and makes
// the record an outlier.
bool fits(std::uint64_t distance) {
    return distance < UINT32_MAX;
}

}  // namespace

void MessageStore::reserve(std::size_t messages) {
    // Rounds up, e.g. 1 message needs 1 chunk; only the list of chunk pointers grows here.
    chunks_.reserve((messages + kChunkMessages - 1) / kChunkMessages);
}

void MessageStore::push_back(const MessageRecord& record) {
    const std::size_t i = size_;
    const std::size_t slot = i & (kChunkMessages - 1);
    if (slot == 0) {
        // Left uninitialised: the pages of a chunk cost memory only once records are written.
        chunks_.emplace_back(new Chunk);
    }
    Chunk& chunk = *chunks_.back();
    Group& group = chunk.groups[slot >> kGroupShift];
    // The first record of a group sets the group's base, so its own distances are 0.
    if ((slot & ((std::size_t{1} << kGroupShift) - 1)) == 0) {
        group = {record.markerLine, record.markerOffset};
    }
    ++size_;
    const std::uint64_t lineDelta = record.markerLine - group.firstLine;
    const std::uint64_t offsetDelta = record.markerOffset - group.firstOffset;
    Entry& stored = chunk.entries[slot];
    const std::uint64_t gap = record.summaryOffset - record.markerOffset;
    if (fits(lineDelta) && fits(offsetDelta) && fits(gap)) [[likely]] {
        stored = {static_cast<std::uint32_t>(lineDelta), static_cast<std::uint32_t>(offsetDelta),
                  static_cast<std::uint32_t>(gap), record.summaryLength};
    } else {
        stored.lineDelta = kOutlier;
        // Only lineDelta carries the mark; the other entry fields are left as they are.
        outliers_[i] = record;
    }
}

void MessageStore::setSummary(std::size_t i, std::uint64_t offset, std::uint32_t length) {
    Entry& stored = entry(i);
    if (stored.lineDelta == kOutlier) {
        MessageRecord& record = outliers_.at(i);
        record.summaryOffset = offset;
        record.summaryLength = length;
        return;
    }
    // The marker offset is rebuilt from the group, because the gap is counted from it.
    const std::uint64_t marker = group(i).firstOffset + stored.offsetDelta;
    const std::uint64_t gap = offset - marker;
    if (fits(gap)) {
        stored.summaryGap = static_cast<std::uint32_t>(gap);
        stored.summaryLength = length;
        return;
    }
    // A gap that no longer fits turns the record into an outlier, rebuilt whole from its compact
    // fields.
    outliers_[i] = {group(i).firstLine + stored.lineDelta, marker, offset, length};
    stored.lineDelta = kOutlier;
}

MessageRecord MessageStore::operator[](std::size_t i) const {
    const Entry& stored = entry(i);
    if (stored.lineDelta == kOutlier) [[unlikely]] {
        return outliers_.at(i);
    }
    const Group& first = group(i);
    const std::uint64_t marker = first.firstOffset + stored.offsetDelta;
    // The summary offset is the marker offset plus the stored gap.
    return {first.firstLine + stored.lineDelta, marker, marker + stored.summaryGap,
            stored.summaryLength};
}

std::uint64_t MessageStore::markerLine(std::size_t i) const {
    const Entry& stored = entry(i);
    if (stored.lineDelta == kOutlier) [[unlikely]] {
        return outliers_.at(i).markerLine;
    }
    return group(i).firstLine + stored.lineDelta;
}

std::uint64_t MessageStore::markerOffset(std::size_t i) const {
    const Entry& stored = entry(i);
    if (stored.lineDelta == kOutlier) [[unlikely]] {
        return outliers_.at(i).markerOffset;
    }
    return group(i).firstOffset + stored.offsetDelta;
}

}  // namespace veltrace
