/*
 * Splits each summary line into its fields and, for each layer from 2 to 5, counts the trimmed
 * protocol under its layer and the trimmed message under that protocol.
 */
#include "statistics/protocol_hierarchy.h"

#include "common/text_ops.h"

namespace veltrace {

namespace {

// The maps compare with std::less<>, so the lookup needs no string; only a key not seen before is
// copied into a std::string and inserted with a zeroed value.
template <typename Map>
typename Map::mapped_type& entry(Map& map, std::string_view key) {
    auto found = map.find(key);
    if (found == map.end()) {
        found = map.emplace(std::string(key), typename Map::mapped_type{}).first;
    }
    return found->second;
}

}  // namespace

// The row fields run protocol, message per layer from Protocol2 on: layer 3 gives Protocol2 + 2,
// and its message the field after that.
RowField ProtocolHierarchy::protocolField(int layer) {
    return static_cast<RowField>(static_cast<int>(RowField::Protocol2) + 2 * (layer - kFirstLayer));
}

RowField ProtocolHierarchy::messageField(int layer) {
    return static_cast<RowField>(static_cast<int>(protocolField(layer)) + 1);
}

void ProtocolHierarchy::add(std::string_view summaryLine) {
    takeSummaryFields(summaryLine, fields_);
    for (int layer = kFirstLayer; layer <= kLastLayer; ++layer) {
        const std::string_view protocol = textTrim(fields_[protocolField(layer)]);
        const std::string_view message = textTrim(fields_[messageField(layer)]);
        // A layer with both fields empty is skipped, so a protocol's count is the messages that
        // had this layer.
        if (protocol.empty() && message.empty()) {
            continue;
        }
        Protocol& counts = entry(layers_[layer - kFirstLayer], protocol);
        ++counts.count;
        ++entry(counts.messages, message);
    }
}

}  // namespace veltrace
