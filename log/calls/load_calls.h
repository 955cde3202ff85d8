#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "log/calls/call_table.h"
#include "log/scan/block_consumer.h"
#include "log/scan/block_results.h"

namespace veltrace {

// Builds the call table while the log is loaded, so that its bytes are read once: the workers
// that scan the blocks read the facts of the messages that lie whole in their block, the loading
// thread groups them into calls in log order and reads back the few messages that cross a
// block's end.
class LoadCalls : public BlockConsumer {
public:
    explicit LoadCalls(CallTable& table) : table_(table) {}

    void consumeBlock(std::size_t block, std::uint64_t offset, std::string_view bytes,
                      const BlockMarkers& markers) override;
    void blockStitched(const LogIndex& index, std::size_t block, std::uint64_t offset,
                       std::string_view bytes) override;

    // Counts the messages left once the log is loaded.
    void finish(const LogIndex& log);

private:
    // The facts of a block's first `read` markers' messages, on a worker's own reader.
    struct BlockFacts {
        explicit BlockFacts(const CallPatterns& patterns) : reader(patterns) {}

        std::size_t markers = 0;
        std::size_t read = 0;
        CallFactsReader reader;
        std::vector<MessageCallFacts> facts;  // kept from block to block for their texts
    };

    CallTable& table_;
    BlockResults<BlockFacts> facts_;
};

}  // namespace veltrace
