#include "flow/flow_message.h"

namespace veltrace {

namespace {

constexpr std::size_t kTimeColumn = 0;
constexpr std::size_t kFromColumn = 18;
constexpr std::size_t kTeiColumn = 28;
constexpr std::size_t kProtocol2Column = 32;
constexpr std::size_t kProtocol3Column = 54;
constexpr std::size_t kMessage3Column = 65;

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// The columns [begin, end) of row, trimmed, with each run of blanks inside made one space.
void columnText(const SummaryRow& row, std::size_t begin, std::size_t end, std::string& text) {
    text.clear();
    bool gap = false;
    for (std::size_t column = begin; column < end; ++column) {
        const char c = row[column];
        if (isBlank(c)) {
            gap = !text.empty();
            continue;
        }
        if (gap) {
            text += ' ';
            gap = false;
        }
        text += c;
    }
}

}  // namespace

void parseFlowMessage(const SummaryRow& row, FlowMessage& message) {
    columnText(row, kTimeColumn, kFromColumn, message.time);
    columnText(row, kFromColumn, kTeiColumn, message.from);
    columnText(row, kTeiColumn, kProtocol2Column, message.tei);
    columnText(row, kProtocol2Column, kRowWidth, message.label);
    message.layer3 = false;
    for (std::size_t column = kProtocol3Column; column < kMessage3Column; ++column) {
        if (!isBlank(row[column])) {
            message.layer3 = true;
            break;
        }
    }
}

}  // namespace veltrace
