#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>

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

    // The message count messages further on, and how many messages lie between two.
    friend constexpr MessageNumber operator+(MessageNumber message, std::size_t count) {
        return MessageNumber(message.value + count);
    }
    friend constexpr std::size_t operator-(MessageNumber later, MessageNumber earlier) {
        return later.value - earlier.value;
    }
    constexpr MessageNumber& operator++() {
        ++value;
        return *this;
    }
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

    friend constexpr LineNumber operator+(LineNumber line, std::uint64_t count) {
        return LineNumber(line.value + count);
    }
    friend constexpr std::uint64_t operator-(LineNumber later, LineNumber earlier) {
        return later.value - earlier.value;
    }
};

// A byte's distance from the start of a file.
struct ByteOffset {
    std::uint64_t value = 0;

    constexpr ByteOffset() = default;
    constexpr explicit ByteOffset(std::uint64_t offset) : value(offset) {}
    auto operator<=>(const ByteOffset&) const = default;

    friend constexpr ByteOffset operator+(ByteOffset offset, std::uint64_t bytes) {
        return ByteOffset(offset.value + bytes);
    }
    friend constexpr std::uint64_t operator-(ByteOffset later, ByteOffset earlier) {
        return later.value - earlier.value;
    }
};

// So that a failing comparison in a test reads as "message 3 (shown as 4)", not as bytes.
void PrintTo(MessageNumber message, std::ostream* out);
void PrintTo(ListRow row, std::ostream* out);
void PrintTo(LineNumber line, std::ostream* out);
void PrintTo(ByteOffset offset, std::ostream* out);

}  // namespace veltrace
