/*
 * Fills a FlowMessage from a summary row laid out in fixed columns: each field is cut from its
 * column range, trimmed, and its inner runs of blanks squeezed to one space. The label runs from
 * the Protocol2 column to the row's end. layer3 is set when any Protocol3 column holds a non-blank
 * character. The message's strings are cleared and refilled in place, so a caller can reuse one
 * message across rows.
 */
#include "flow/flow_message.h"

namespace veltrace {

namespace {

bool isBlank(char c) {
    // Space and every control byte count as blank; bytes above 127 do not.
    return static_cast<unsigned char>(c) <= 32;
}

// The columns [begin, end) of row, trimmed, with each run of blanks inside made one space.
void columnText(const SummaryRow& row, std::size_t begin, std::size_t end, std::string& text) {
    text.clear();
    bool gap = false;
    for (std::size_t column = begin; column < end; ++column) {
        const char c = row[column];
        if (isBlank(c)) {
            // A gap is only noted once text has begun, and a space is added only before the next
            // character, so "  a   b " becomes "a b".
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
    const RowFieldLayout& time = rowField(RowField::Time);
    const RowFieldLayout& from = rowField(RowField::From);
    const RowFieldLayout& tei = rowField(RowField::Tei);
    const RowFieldLayout& protocol3 = rowField(RowField::Protocol3);
    columnText(row, time.column, time.end(), message.time);
    columnText(row, from.column, from.end(), message.from);
    columnText(row, tei.column, tei.end(), message.tei);
    columnText(row, rowField(RowField::Protocol2).column, kRowWidth, message.label);
    message.layer3 = false;
    for (std::size_t column = protocol3.column; column < protocol3.end(); ++column) {
        if (!isBlank(row[column])) {
            message.layer3 = true;
            break;
        }
    }
}

}  // namespace veltrace
