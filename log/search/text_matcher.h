#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/error.h"

namespace veltrace {

// What a search looks for: the pattern as bytes and its two options.
struct SearchPattern {
    std::string text;
    bool matchCase = false;
    bool regularExpression = false;
};

// A regular expression that does not compile; the text names the fault and where it is.
class InvalidPattern : public Error {
public:
    using Error::Error;
};

// A search that the user cancelled.
class SearchCancelled : public Error {
public:
    SearchCancelled() : Error("Search cancelled") {}
};

// A line on which a regular expression needs more work than it is allowed (PCRE2's match,
// depth or stack limit): the search cannot tell whether the line matches.
class MatchLimitExceeded : public Error {
public:
    using Error::Error;
};

// Asked again and again while a long search runs, between lines and within a very long line,
// so that it can show how far it got and be cancelled.
class SearchPace {
public:
    virtual ~SearchPace() = default;
    // Whether the search goes on.
    virtual bool goOn() = 0;
};

// Where a pattern matches within one line.
struct LineMatch {
    std::size_t start;
    std::size_t length;
};

// Latin-1 case folding: A-Z and the letters from 0xC0 to 0xDE (not 0xD7, the multiplication
// sign) become their small letters; every other byte stays.
unsigned char foldLatin1(unsigned char byte);

// The vector instructions the quick look over many lines uses: the best the processor has,
// or a narrower kind, so that every kind can be tried on any machine.
enum class ByteScan { Best, Avx2, Sse2, Scalar };
bool byteScanAvailable(ByteScan scan);

// A pattern made ready for searching, as plain bytes or as a Perl-compatible expression (PCRE2,
// 8-bit, JIT). Lines are matched on their own, without their line ends, so a match never spans
// two lines and an expression sees nothing beyond its line. The work an expression may spend
// on one line is bounded. Not for use from two threads at once.
class TextMatcher {
public:
    // Fails with InvalidPattern for an expression that does not compile.
    explicit TextMatcher(const SearchPattern& pattern, ByteScan scan = ByteScan::Best);
    ~TextMatcher();
    TextMatcher(const TextMatcher&) = delete;
    TextMatcher& operator=(const TextMatcher&) = delete;

    const SearchPattern& pattern() const { return pattern_; }

    // The first match in line that starts at or after from; an empty match counts. Fails with
    // MatchLimitExceeded, or with SearchCancelled when pace says to stop during a long line.
    std::optional<LineMatch> findInLine(std::string_view line, std::size_t from = 0,
                                        SearchPace* pace = nullptr) const;

    // A quick look over many lines at once: a position in the first line of [begin, end) that
    // may hold a match, or end when no line can. begin must start a line. A line given may hold
    // no match after all, so the whole line is then checked with findInLine.
    const char* nextCandidate(const char* begin, const char* end) const;

private:
    struct Expression;
    // Bytes that a line must hold to match, as the quick look compares them: the pattern
    // itself, or for an expression one byte that every match needs (empty when it has none).
    struct Key {
        std::string folded;  // folded when case does not matter
        bool exact = true;
        // Two places whose bytes are rare in a log: the quick look compares them first.
        std::size_t anchorA = 0;
        std::size_t anchorB = 0;
        // The bytes at the two places, and their other case (the same byte when case matters).
        unsigned char first = 0;
        unsigned char firstOther = 0;
        unsigned char last = 0;
        unsigned char lastOther = 0;
        // The four bytes, each repeated across the widest vector the quick look compares: a
        // scan loads them, where building them on every call cost a short line more than its
        // compares.
        using Repeated = std::array<unsigned char, 32>;
        alignas(32) Repeated firstRepeated{};
        alignas(32) Repeated firstOtherRepeated{};
        alignas(32) Repeated lastRepeated{};
        alignas(32) Repeated lastOtherRepeated{};
    };

    const char* nextPlain(const char* begin, const char* end) const;
    // Whether text holds the bytes every match of the expression needs.
    bool holdsRequiredBytes(std::string_view text) const;

    SearchPattern pattern_;
    ByteScan scan_;
    Key key_;
    bool neverMatches_ = false;
    std::unique_ptr<Expression> expression_;
    // The bytes PCRE2 knows every match of the expression needs, folded, and their capitals
    // (the same byte where there is none).
    std::string requiredBytes_;
    std::string requiredCapitals_;
};

}  // namespace veltrace
