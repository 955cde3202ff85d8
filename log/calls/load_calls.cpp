#include "log/calls/load_calls.h"

#include <algorithm>

#include "log/scan/block_scan.h"

namespace veltrace {

void LoadCalls::consumeBlock(std::size_t block, std::uint64_t offset, std::string_view bytes,
                             const BlockMarkers& markers) {
    std::unique_ptr<BlockFacts> read =
        facts_.spare([&] { return std::make_unique<BlockFacts>(*table_.patterns()); });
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
    facts_.put(block, std::move(read));
}

void LoadCalls::blockStitched(const LogIndex& index, std::size_t block, std::uint64_t,
                              std::string_view) {
    std::unique_ptr<BlockFacts> read = facts_.take(block);
    const std::size_t known = index.messageCount();
    if (read && read->read > 0 && read->markers <= known) {
        const std::size_t first = known - read->markers;
        table_.settleUpTo(index, first);
        for (std::size_t k = table_.settledMessages() - first; k < read->read; ++k) {
            table_.settle(first + k, read->facts[k]);
        }
    }
    table_.settleUpTo(index, known - std::min(known, CallTable::kUnsettledMessages));
    facts_.reuse(std::move(read));
}

void LoadCalls::finish(const LogIndex& log) {
    table_.countOn(log);
}

}  // namespace veltrace
