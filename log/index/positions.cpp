/*
 * Prints each position with the name of its kind, and a message also with its shown number, so a
 * failing comparison tells which kind of number differs.
 */
#include "log/index/positions.h"

#include <ostream>

namespace veltrace {

void PrintTo(MessageNumber message, std::ostream* out) {
    *out << "message " << message.value << " (shown as " << message.shown() << ")";
}

void PrintTo(ListRow row, std::ostream* out) {
    *out << "list row " << row.value;
}

void PrintTo(LineNumber line, std::ostream* out) {
    *out << "line " << line.value;
}

void PrintTo(ByteOffset offset, std::ostream* out) {
    *out << "byte offset " << offset.value;
}

}  // namespace veltrace
