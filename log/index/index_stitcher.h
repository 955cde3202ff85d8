#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "log/index/day_starts.h"
#include "log/index/message_store.h"
#include "log/index/positions.h"
#include "log/row/summary_row.h"
#include "log/scan/block_scan.h"

namespace veltrace {

// Puts the blocks of a scan together, in file order, into the messages of a log: numbers the
// lines across blocks, finds the summary lines that lie beyond their marker's block, and follows
// the messages' times on the log's time line. Blocks that follow on the end of an earlier scan
// are appended the same way.
class IndexStitcher {
public:
    // Called with every message's row, in list order.
    using RowSink = std::function<void(MessageNumber, const SummaryRow&)>;
    // Reads the summary line [start, end) of a message whose marker lies in an earlier block.
    using ReadLine = std::function<void(std::uint64_t start, std::uint64_t end, std::string& into)>;

    IndexStitcher(MessageStore& messages, DayStarts& days, ReadLine readLine)
        : messages_(messages), days_(days), readLine_(std::move(readLine)) {}
    // Goes on with blocks that start at a line start, lineStart, after linesBefore line ends,
    // where no summary line of an earlier message is still to be found; the first message found
    // is the log's message firstMessage.
    IndexStitcher(MessageStore& messages, DayStarts& days, ReadLine readLine,
                  std::uint64_t linesBefore, std::uint64_t lineStart, std::size_t firstMessage)
        : messages_(messages),
          days_(days),
          readLine_(std::move(readLine)),
          linesBefore_(linesBefore),
          lineStart_(lineStart),
          firstMessage_(firstMessage) {}

    // Rows are built only for a caller that wants them.
    void wantRows(RowSink onRow) { onRow_ = std::move(onRow); }

    void stitch(const BlockMarkers& block);
    // The text ends at end without a further block (an empty range).
    void finish(std::uint64_t end);

    bool ended() const { return ended_; }
    std::uint64_t lineCount() const { return lineCount_; }
    std::uint64_t textEnd() const { return textEnd_; }

private:
    // A message whose summary line was not yet complete at the end of the blocks seen so far.
    struct Waiting {
        std::size_t message;
        int lineEndsToPass;
        std::uint64_t summaryStart;
    };

    bool resolve(Waiting& waiting, const BlockMarkers& block);
    void summaryFound(std::size_t message, std::uint64_t start, std::uint64_t end);

    MessageStore& messages_;
    DayStarts& days_;
    ReadLine readLine_;
    RowSink onRow_;
    std::vector<Waiting> waiting_;
    std::string straddling_;
    SummaryRow row_{};
    std::uint64_t linesBefore_ = 0;  // line ends before the next block
    std::uint64_t lineStart_ = 0;    // where the line that the next block goes on with starts
    std::size_t firstMessage_ = 0;
    bool ended_ = false;
    std::uint64_t lineCount_ = 0;
    std::uint64_t textEnd_ = 0;
};

}  // namespace veltrace
