#include "log/calls/load_calls.h"

#include <algorithm>

#include "log/scan/block_scan.h"

namespace veltrace {

void LoadCalls::consumeBlock(std::size_t block, std::uint64_t offset, std::string_view bytes,
                             const BlockMarkers& markers) {
    std::unique_ptr<BlockFacts> read = takeSpare();
    read->block = block;
    read->markers = markers.markers.size();
    // A message lies whole in the block when the next marker does and its summary line ends
    // in it; the markers whose summary lines reach past the block come last.
    std::size_t k = 0;
    for (; k + 1 < markers.markers.size() && !markers.markers[k].open; ++k) {
        const BlockMarker& marker = markers.markers[k];
        if (read->facts.size() <= k) {
            read->facts.emplace_back();
        }
        // A marker line may start at the last byte of the block before: without that byte, it is
        // still the message's first line.
        const auto start = static_cast<std::size_t>(std::max(marker.markerOffset, offset) - offset);
        const auto end = static_cast<std::size_t>(markers.markers[k + 1].markerOffset - offset);
        std::optional<std::string_view> summary;
        if (marker.lineEndsToPass == 0) {
            summary =
                bytes.substr(static_cast<std::size_t>(marker.summaryStart - offset),
                             static_cast<std::size_t>(marker.summaryEnd - marker.summaryStart));
        }
        read->reader.read(summary, bytes.substr(start, end - start), read->facts[k]);
    }
    read->read = k;
    const std::lock_guard lock(factsMutex_);
    read_.push_back(std::move(read));
}

void LoadCalls::blockStitched(const LogIndex& index, std::size_t block, std::uint64_t,
                              std::string_view) {
    std::unique_ptr<BlockFacts> read = takeRead(block);
    const std::size_t known = index.messageCount();
    if (read && read->read > 0 && read->markers <= known) {
        const std::size_t first = known - read->markers;
        table_.settleUpTo(index, first);
        for (std::size_t k = table_.settledMessages() - first; k < read->read; ++k) {
            table_.settle(first + k, read->facts[k]);
        }
    }
    table_.settleUpTo(index, known - std::min(known, CallTable::kUnsettledMessages + 1));
    if (read) {
        const std::lock_guard lock(factsMutex_);
        spare_.push_back(std::move(read));
    }
}

void LoadCalls::finish(const LogIndex& log) {
    table_.countOn(log);
}

std::unique_ptr<LoadCalls::BlockFacts> LoadCalls::takeSpare() {
    {
        const std::lock_guard lock(factsMutex_);
        if (!spare_.empty()) {
            std::unique_ptr<BlockFacts> read = std::move(spare_.back());
            spare_.pop_back();
            return read;
        }
    }
    return std::make_unique<BlockFacts>(*table_.patterns());
}

std::unique_ptr<LoadCalls::BlockFacts> LoadCalls::takeRead(std::size_t block) {
    const std::lock_guard lock(factsMutex_);
    const auto found = std::find_if(
        read_.begin(), read_.end(),
        [block](const std::unique_ptr<BlockFacts>& read) { return read->block == block; });
    if (found == read_.end()) {
        return nullptr;
    }
    std::unique_ptr<BlockFacts> read = std::move(*found);
    read_.erase(found);
    return read;
}

}  // namespace veltrace
