#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veltrace {

class LogIndex;
struct BlockMarkers;

// A further scan that rides along with the reading of a log, such as a search: it sees every
// block of the text on the worker that read it, and learns on the loading thread, in block
// order, when the messages up to a block's end are in the index.
class BlockConsumer {
public:
    virtual ~BlockConsumer() = default;

    // On a worker, for each block in any order and for several blocks at once: the block's bytes
    // up to the end of the text, starting at file offset offset, and the markers the load found
    // in them (kept until the block is stitched).
    virtual void consumeBlock(std::size_t block, std::uint64_t offset, std::string_view bytes,
                              const BlockMarkers& markers) = 0;

    // On the loading thread, in block order, with the block's bytes (as consumeBlock saw them)
    // still at hand: the first index.messageCount() messages of the index are those whose
    // marker line starts more than one byte before the block's end (a marker line that starts
    // at the block's last byte is found with the next block).
    virtual void blockStitched(const LogIndex& index, std::size_t block, std::uint64_t offset,
                               std::string_view bytes) = 0;
};

}  // namespace veltrace
