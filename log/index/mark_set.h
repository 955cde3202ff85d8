#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrace {

class LogIndex;

// A marked message: its number (from 0) and the byte offset of its marker line, by which a mark
// is found again in a log that was read anew.
struct Mark {
    std::size_t message = 0;
    std::uint64_t offset = 0;

    bool operator==(const Mark&) const = default;
};

// Where going to the next or previous mark led: the mark's message, and whether the way passed
// an end of the log and went on from the other one.
struct MarkStep {
    std::size_t message = 0;
    bool wrapped = false;
};

// The user's marks on the messages of one log, in ascending order.
class MarkSet {
public:
    // Marks the message, or unmarks it when it is marked; returns whether it is marked now.
    bool toggle(std::size_t message, std::uint64_t offset);
    bool contains(std::size_t message) const;
    void clear() { marks_.clear(); }
    bool empty() const { return marks_.empty(); }
    const std::vector<Mark>& marks() const { return marks_; }
    // Keeps the marks that still start a message of log: a mark's message when its marker line
    // is still at the offset, else the message whose marker line is there now. Marks that start
    // no message are dropped.
    void keepValid(std::vector<Mark> marks, const LogIndex& log);

    // The first mark after from (down) or the last before it (up) among the messages for which
    // shown holds, going on once from the other end of the log, as Find does; from itself comes
    // last. Nothing when no shown message is marked.
    std::optional<MarkStep> step(std::size_t from, bool down,
                                 const std::function<bool(std::size_t)>& shown) const;

private:
    std::vector<Mark> marks_;
};

// The marks of a log as they are kept between runs. A log is known by its path and by the
// hash of its first prefixLength bytes (up to and including its first message), so that
// another file at the same path does not take them, while a log that grew still does.
struct KeptMarks {
    std::string path;
    std::uint64_t prefixLength = 0;
    std::uint64_t prefixHash = 0;
    std::vector<Mark> marks;
};

// The identity of a log for its kept marks: path, prefix length and hash; no marks.
KeptMarks keptMarksKey(const LogIndex& log);

// Whether kept marks belong to the log: the same path, and the same bytes at its start.
bool marksBelongTo(const KeptMarks& kept, const LogIndex& log);

// The text of a marks file, and the marks read back from one; nothing for a text that is not
// one.
std::string writeKeptMarks(const KeptMarks& kept);
std::optional<KeptMarks> readKeptMarks(std::string_view text);

}  // namespace veltrace
