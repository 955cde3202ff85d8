/*
 * Turns a typed pattern into log bytes: rawBytes keeps the argument as typed, and so does a
 * conversion that yields no value.
 */
#include "cli/pattern_argument.h"

#include "common/search_text.h"

namespace veltrace::cli {

std::string patternBytes(const std::string& argument, bool rawBytes) {
    if (rawBytes) {
        return argument;
    }
    return utf8SearchTextToLatin1(argument).value_or(argument);
}

}  // namespace veltrace::cli
