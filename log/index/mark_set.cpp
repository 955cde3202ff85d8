/*
 * Keeps a log's marks as a vector sorted by message number. keepValid finds the marks again by
 * their marker offsets after the log is indexed anew, and step moves between them, going on once
 * from the other end. The rest writes and parses the text form in which marks are kept between
 * runs. keptMarksKey and marksBelongTo hash the same prefix of the log, so a kept key matches only
 * a log whose first bytes are unchanged.
 */
#include "log/index/mark_set.h"

#include <algorithm>
#include <charconv>

#include "log/index/log_index.h"

namespace veltrace {

namespace {

constexpr std::string_view kFileHeading = "veltrace marks 1";
// The bytes at the start of a log that tell it apart: enough for its header and first message.
constexpr std::uint64_t kLongestPrefix = 64 * 1024;

// Each byte is xored in before the multiply, in the FNV-1a order. The byte is taken as unsigned so
// that bytes above 0x7F are not sign-extended.
std::uint64_t fnv1a(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Reads length bytes from offset 0. marksBelongTo checks length against textEnd before it calls
// this.
std::uint64_t prefixHash(const LogIndex& log, std::uint64_t length) {
    std::string bytes(static_cast<std::size_t>(length), '\0');
    log.readRange(ByteOffset(0), bytes.data(), bytes.size());
    return fnv1a(bytes);
}

template <typename Number>
bool readNumber(std::string_view& text, Number& out, int base = 10) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    // from_chars takes neither leading spaces nor a sign, so the spaces are skipped first. Text
    // with no digits fails, and so does a value out of range. On success, text is left just past
    // the digits, ready for the next read.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    if (error != std::errc() || end == text.data()) {
        return false;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

std::string_view nextLine(std::string_view& text) {
    // Without a newline the rest of text is the line and text becomes empty, so a last line
    // without a newline still parses.
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

}  // namespace

bool MarkSet::toggle(std::size_t message, std::uint64_t offset) {
    // lower_bound keeps marks_ ascending by message, with at most one mark per message. An
    // existing mark is removed whatever offset it holds.
    const auto at =
        std::lower_bound(marks_.begin(), marks_.end(), message,
                         [](const Mark& mark, std::size_t m) { return mark.message < m; });
    if (at != marks_.end() && at->message == message) {
        marks_.erase(at);
        return false;
    }
    marks_.insert(at, Mark{message, offset});
    return true;
}

bool MarkSet::contains(std::size_t message) const {
    // Only message is compared, so the probe's offset of 0 plays no part.
    return std::binary_search(marks_.begin(), marks_.end(), Mark{message, 0},
                              [](const Mark& a, const Mark& b) { return a.message < b.message; });
}

void MarkSet::keepValid(std::vector<Mark> marks, const LogIndex& log) {
    // marks may be unsorted or hold duplicates. toggle inserts each in order, and the contains
    // check drops a second mark that lands on a message already kept.
    marks_.clear();
    const std::size_t count = log.messageCount();
    for (const Mark& mark : marks) {
        std::optional<std::size_t> message;
        // Fast path: the message number is still in range and its marker line is still at the same
        // offset.
        if (mark.message < count &&
            log.markerOffset(MessageNumber(mark.message)).value == mark.offset) {
            message = mark.message;
        } else {
            // Marker lines ascend through the file: the one at the offset is found by halving.
            std::size_t low = 0;
            std::size_t high = count;
            // Finds the first message whose marker offset is not below the mark's. Example: a mark
            // {5, 1200} in a log whose message 4 now starts at 1200 and message 5 at 1300 ends
            // with low 4, and the mark is kept as message 4.
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                if (log.markerOffset(MessageNumber(middle)).value < mark.offset) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            if (low < count && log.markerOffset(MessageNumber(low)).value == mark.offset) {
                message = low;
            }
        }
        if (message && !contains(*message)) {
            toggle(*message, mark.offset);
        }
    }
}

std::optional<MarkStep> MarkSet::step(std::size_t from, bool down,
                                      const std::function<bool(std::size_t)>& shown) const {
    // An empty shown function counts every message as shown.
    auto isShown = [&](const Mark& mark) { return !shown || shown(mark.message); };
    if (down) {
        const auto after = std::find_if(marks_.begin(), marks_.end(), [&](const Mark& mark) {
            return mark.message > from && isShown(mark);
        });
        if (after != marks_.end()) {
            return MarkStep{after->message, false};
        }
        // Wrapping down takes the lowest shown mark at or below from. With marks 2 and 7 and from
        // 7, the step goes to 2, wrapped. With mark 7 alone it goes to 7 itself.
        const auto first = std::find_if(marks_.begin(), marks_.end(), [&](const Mark& mark) {
            return mark.message <= from && isShown(mark);
        });
        return first != marks_.end() ? std::optional(MarkStep{first->message, true}) : std::nullopt;
    }
    const auto before = std::find_if(marks_.rbegin(), marks_.rend(), [&](const Mark& mark) {
        return mark.message < from && isShown(mark);
    });
    if (before != marks_.rend()) {
        return MarkStep{before->message, false};
    }
    // Up mirrors down: when no shown mark lies below from, it takes the highest one at or above
    // it.
    const auto last = std::find_if(marks_.rbegin(), marks_.rend(), [&](const Mark& mark) {
        return mark.message >= from && isShown(mark);
    });
    return last != marks_.rend() ? std::optional(MarkStep{last->message, true}) : std::nullopt;
}

KeptMarks keptMarksKey(const LogIndex& log) {
    KeptMarks key;
    key.path = log.path();
    // An empty log hashes its whole text. Otherwise the bytes up to the end of the first message
    // are hashed, capped at kLongestPrefix.
    const std::uint64_t firstEnd =
        log.messageCount() > 0 ? log.messageEnd(MessageNumber(0)).value : log.textEnd().value;
    key.prefixLength = std::min(firstEnd, kLongestPrefix);
    key.prefixHash = prefixHash(log, key.prefixLength);
    return key;
}

bool marksBelongTo(const KeptMarks& kept, const LogIndex& log) {
    // The length is checked before hashing, so a shorter file fails instead of being read past its
    // text.
    return kept.path == log.path() && kept.prefixLength <= log.textEnd().value &&
           prefixHash(log, kept.prefixLength) == kept.prefixHash;
}

std::string writeKeptMarks(const KeptMarks& kept) {
    std::string text(kFileHeading);
    text += "\npath " + kept.path + "\nprefix " + std::to_string(kept.prefixLength) + ' ';
    char hash[17];
    // 16 hex digits hold any 64-bit value. to_chars writes no leading zeros and no 0x, which
    // matches what readNumber reads in base 16.
    const auto end = std::to_chars(hash, hash + sizeof hash - 1, kept.prefixHash, 16).ptr;
    text.append(hash, end);
    text += '\n';
    for (const Mark& mark : kept.marks) {
        text += std::to_string(mark.message) + ' ' + std::to_string(mark.offset) + '\n';
    }
    return text;
}

// Any line out of form fails the whole text. A final newline simply ends the marks, while an empty
// line between marks fails.
std::optional<KeptMarks> readKeptMarks(std::string_view text) {
    if (nextLine(text) != kFileHeading) {
        return std::nullopt;
    }
    KeptMarks kept;
    std::string_view path = nextLine(text);
    if (!path.starts_with("path ")) {
        return std::nullopt;
    }
    // The path is everything after "path ", spaces included.
    kept.path = path.substr(5);
    std::string_view prefix = nextLine(text);
    if (!prefix.starts_with("prefix ")) {
        return std::nullopt;
    }
    prefix.remove_prefix(7);
    if (!readNumber(prefix, kept.prefixLength) || !readNumber(prefix, kept.prefixHash, 16) ||
        !prefix.empty()) {
        return std::nullopt;
    }
    while (!text.empty()) {
        std::string_view line = nextLine(text);
        Mark mark;
        if (!readNumber(line, mark.message) || !readNumber(line, mark.offset) || !line.empty()) {
            return std::nullopt;
        }
        kept.marks.push_back(mark);
    }
    return kept;
}

}  // namespace veltrace
