/*
 * Joins per-block scan results into a message store, carrying line counts across blocks and
 * completing summary lines that run past their marker's block. stitch first lets each waiting
 * message pass the new block's first line ends. It then records the block's markers, queueing
 * those still open. finish closes whatever waits at the text's end. Summary lines completed late
 * are read back through readLine and feed the day starts and the row sink, as in-block ones do.
 */
#include "log/index/index_stitcher.h"

#include <algorithm>
#include <string>

namespace veltrace {

void IndexStitcher::summaryFound(std::size_t message, std::uint64_t start, std::uint64_t end) {
    // Lengths are clamped to 32 bits, and the line that is read and timed is the clamped one.
    const auto length =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(end - start, UINT32_MAX));
    messages_.setSummary(message, start, length);
    readLine_(start, start + length, straddling_);
    days_.take(firstMessage_ + message, summaryTimeOfDay(straddling_));
    if (onRow_) {
        buildSummaryRow(straddling_, row_);
        onRow_(MessageNumber(message), row_);
    }
}

bool IndexStitcher::resolve(Waiting& waiting, const BlockMarkers& block) {
    for (std::size_t k = 0; k < block.firstEndCount; ++k) {
        const LineEnd& end = block.firstEnds[k];
        // lineEndsToPass counts the line ends before the summary line starts; at zero, the next
        // end closes the line. For example, with 1, the first end sets summaryStart and the second
        // ends the line.
        if (waiting.lineEndsToPass == 0) {
            summaryFound(waiting.message, waiting.summaryStart, end.at);
            return true;
        }
        if (--waiting.lineEndsToPass == 0) {
            waiting.summaryStart = end.nextStart;
        }
    }
    if (!block.textEnds) {
        return false;
    }
    // A summary line that had not started when the text ended is empty, at textEnd.
    const std::uint64_t start = waiting.lineEndsToPass == 0 ? waiting.summaryStart : block.textEnd;
    summaryFound(waiting.message, start, block.textEnd);
    return true;
}

void IndexStitcher::stitch(const BlockMarkers& block) {
    if (ended_) {
        return;
    }
    // Every waiting search passes the block's line ends; they end in message order, so the
    // ones that end here come first.
    std::size_t resolved = 0;
    for (Waiting& waiting : waiting_) {
        if (resolve(waiting, block)) {
            ++resolved;
        }
    }
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(resolved));

    std::size_t row = 0;
    for (const BlockMarker& marker : block.markers) {
        const std::size_t message = messages_.size();
        if (marker.open) {
            messages_.push_back(
                {linesBefore_ + marker.linesBefore, marker.markerOffset, marker.markerOffset, 0});
            waiting_.push_back({message, marker.lineEndsToPass, marker.summaryStart});
            continue;
        }
        // A marker whose summary line ends in its block follows every message still waiting:
        // the line ends it passed would have ended their searches too.
        const auto length = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(marker.summaryEnd - marker.summaryStart, UINT32_MAX));
        messages_.push_back(
            {linesBefore_ + marker.linesBefore, marker.markerOffset, marker.summaryStart, length});
        days_.take(firstMessage_ + message, marker.timeOfDay);
        if (onRow_) {
            onRow_(MessageNumber(message), block.rows[row++]);
        }
    }

    linesBefore_ += block.lineEnds;
    // Zero means the block held no line start, so the current line runs on from the earlier start.
    if (block.lastLineStart != 0) {
        lineStart_ = block.lastLineStart;
    }
    if (block.textEnds) {
        finish(block.textEnd);
    }
}

void IndexStitcher::finish(std::uint64_t end) {
    if (ended_) {
        return;
    }
    for (const Waiting& waiting : waiting_) {
        summaryFound(waiting.message, waiting.lineEndsToPass == 0 ? waiting.summaryStart : end,
                     end);
    }
    waiting_.clear();
    ended_ = true;
    textEnd_ = end;
    // A text that does not end on a line end counts one more line.
    lineCount_ = linesBefore_ + (end > lineStart_ ? 1 : 0);
}

}  // namespace veltrace
