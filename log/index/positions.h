#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>

namespace veltrace {

// Numbers that say where something is in a log. Each kind has its own type, so that a list row
// cannot be passed where a message is meant; the plain value is taken out on purpose (.value).

// A message of the log, counted from 0 in file order. Users see it counted from 1.
struct MessageNumber {
    std::size_t value = 0;

    constexpr MessageNumber() = default;
    constexpr explicit MessageNumber(std::size_t number) : value(number) {}
    // The message a user names by its shown number (1 or more).
    static constexpr MessageNumber fromShown(std::uint64_t shown) {
        return MessageNumber(static_cast<std::size_t>(shown - 1));
    }
    constexpr std::uint64_t shown() const { return std::uint64_t{value} + 1; }
    auto operator<=>(const MessageNumber&) const = default;
};

// A row of a list that may show only some messages (a filtered list), counted from 0.
struct ListRow {
    std::size_t value = 0;

    constexpr ListRow() = default;
    constexpr explicit ListRow(std::size_t row) : value(row) {}
    auto operator<=>(const ListRow&) const = default;
};

// A line of a file, counted from 0.
struct LineNumber {
    std::uint64_t value = 0;

    constexpr LineNumber() = default;
    constexpr explicit LineNumber(std::uint64_t line) : value(line) {}
    auto operator<=>(const LineNumber&) const = default;
};

// A byte's distance from the start of a file.
struct ByteOffset {
    std::uint64_t value = 0;

    constexpr ByteOffset() = default;
    constexpr explicit ByteOffset(std::uint64_t offset) : value(offset) {}
    auto operator<=>(const ByteOffset&) const = default;
};

}  // namespace veltrace
