#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "log/row/row_fields.h"

namespace veltrace {

// How often each message of each layer (2 to 5) comes with each protocol of its layer, so that
// counts can be shown as a protocol hierarchy: a layer's protocols, and under each the messages
// it carried. Values are the fields as a field term sees them (trimmed); a message without the
// layer's protocol and message counts for none. Only a pair not seen before allocates.
class ProtocolHierarchy {
public:
    using Messages = std::map<std::string, std::uint64_t, std::less<>>;
    struct Protocol {
        std::uint64_t count = 0;
        Messages messages;  // the empty value: the protocol's messages without a message field
    };
    using Protocols = std::map<std::string, Protocol, std::less<>>;

    static constexpr int kFirstLayer = 2;
    static constexpr int kLastLayer = 5;

    void add(std::string_view summaryLine);
    const Protocols& layer(int number) const { return layers_[number - kFirstLayer]; }

    static RowField protocolField(int layer);
    static RowField messageField(int layer);

private:
    std::array<Protocols, kLastLayer - kFirstLayer + 1> layers_;
    SummaryFields fields_;
};

}  // namespace veltrace
