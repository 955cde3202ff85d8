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

// Where a pattern matches within one line.
struct LineMatch {
    std::size_t start;
    std::size_t length;
};

// Latin-1 case folding: A-Z and the letters from 0xC0 to 0xDE (not 0xD7, the multiplication
// sign) become their small letters; every other byte stays.
unsigned char foldLatin1(unsigned char byte);

// A pattern made ready for searching, as plain bytes or as a Perl-compatible expression (PCRE2,
// 8-bit, JIT). Lines are matched on their own, without their line ends, so a match never spans
// two lines. Not for use from two threads at once.
class TextMatcher {
public:
    // Fails with InvalidPattern for an expression that does not compile.
    explicit TextMatcher(const SearchPattern& pattern);
    ~TextMatcher();
    TextMatcher(const TextMatcher&) = delete;
    TextMatcher& operator=(const TextMatcher&) = delete;

    const SearchPattern& pattern() const { return pattern_; }

    // The first match in line that starts at or after from; an empty match counts.
    std::optional<LineMatch> findInLine(std::string_view line, std::size_t from = 0) const;

    // A quick look over many lines at once: the first position in [begin, end) at which a match
    // of its line may start. begin must start a line. Every line that holds a match has such a
    // position within it at or before its first match, unless an earlier line gave one; a
    // position may also be given for a line without a match, so each is checked with
    // findInLine. Returns end when no line can match.
    const char* nextCandidate(const char* begin, const char* end) const;

private:
    struct Expression;

    const char* nextPlain(const char* begin, const char* end) const;
    const char* nextPlainAvx2(const char* begin, const char* end) const;

    SearchPattern pattern_;
    std::string folded_;  // the plain pattern as compared: folded when case does not matter
    // Two places of the plain pattern whose bytes are rare in a log: the quick look compares
    // them first.
    std::size_t anchorA_ = 0;
    std::size_t anchorB_ = 0;
    bool neverMatches_ = false;
    std::unique_ptr<Expression> expression_;
};

}  // namespace veltrace
