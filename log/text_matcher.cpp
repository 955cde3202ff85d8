/*
 * Finds a search pattern in log lines, either as plain text, with optional Latin-1 case folding,
 * or as a PCRE2 regular expression. The constructor prepares one of the two: for plain text a
 * folded copy and two anchor places chosen by commonness, for an expression compiled code, JIT
 * when it compiles, with Latin-1 case tables. findInLine looks in one line from an offset;
 * nextCandidate looks over a block of many lines for where a match may start. Plain search filters
 * places by the two anchor bytes, 32 at a time when the processor has AVX2, and compares in full
 * only where both agree.
 */
#include "log/text_matcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace veltrace {

namespace {

constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        // ASCII capitals and the bytes from 0xC0 to 0xDE, one left out, fold to the byte 0x20
        // higher; every other byte folds to itself.
        const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        table[c] = static_cast<unsigned char>(upper ? c + 0x20 : c);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

// The other case of a folded byte (its capital letter), or the byte itself.
unsigned char capitalOf(unsigned char folded) {
    // Scans all 256 bytes for another one folding to the same byte; a byte without a capital gives
    // itself back.
    for (unsigned c = 0; c < 256; ++c) {
        if (c != folded && kFold[c] == folded) {
            return static_cast<unsigned char>(c);
        }
    }
    return folded;
}

// How often a byte stands in a log's text, roughly: blanks, digits and small letters fill
// most lines; capitals less so; punctuation and 8-bit bytes are rare.
int commonness(unsigned char byte) {
    if (byte == ' ') {
        return 6;
    }
    if (byte >= '0' && byte <= '9') {
        return 5;
    }
    if (byte >= 'a' && byte <= 'z') {
        return 4;
    }
    if (byte >= 'A' && byte <= 'Z') {
        return 3;
    }
    if (byte == ':' || byte == '.' || byte == '|' || byte == '=' || byte == '(' || byte == ')') {
        return 2;
    }
    return byte < 0x80 ? 1 : 0;
}

bool equalFolded(const char* text, const char* folded, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        // Only text is folded here; the pattern side was folded by the constructor.
        if (kFold[static_cast<unsigned char>(text[i])] != static_cast<unsigned char>(folded[i])) {
            return false;
        }
    }
    return true;
}

// PCRE2's character tables with Latin-1 case pairs, so that an expression without "Match case"
// folds the same letters as a plain search. The layout (lower-case table, then case-flip table,
// 256 bytes each) is the one pcre2_maketables documents for its result.
const unsigned char* latin1Tables() {
    // Built on the first call and kept for the program's life, since every compiled pattern goes
    // on using the tables given to its compile context.
    static const std::vector<unsigned char> tables = [] {
        constexpr std::size_t kLength = 1088;
        constexpr std::size_t kLowerCase = 0;
        constexpr std::size_t kFlipCase = 256;
        const unsigned char* built = pcre2_maketables(nullptr);
        std::vector<unsigned char> copy(built, built + kLength);
        pcre2_maketables_free(nullptr, built);
        // Each capital gets its small letter as lower case, and the pair flips both ways in the
        // case-flip table.
        for (unsigned c = 0xC0; c <= 0xDE; ++c) {
            if (c != 0xD7) {
                copy[kLowerCase + c] = static_cast<unsigned char>(c + 0x20);
                copy[kFlipCase + c] = static_cast<unsigned char>(c + 0x20);
                copy[kFlipCase + c + 0x20] = static_cast<unsigned char>(c);
            }
        }
        return copy;
    }();
    return tables.data();
}

std::string pcre2Message(int code) {
    PCRE2_UCHAR text[256];
    // When PCRE2 cannot give a message, the bare code is shown.
    if (pcre2_get_error_message(code, text, sizeof text) < 0) {
        return "error " + std::to_string(code);
    }
    return reinterpret_cast<const char*>(text);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool haveAvx2() {
    return __builtin_cpu_supports("avx2");
}
#endif

}  // namespace

unsigned char foldLatin1(unsigned char byte) {
    return kFold[byte];
}

struct TextMatcher::Expression {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    bool jit = false;
    // Whether the expression may look past its line (behind it, or at the subject's edges), so
    // that a look over many lines at once could miss a line's match.
    bool lineByLine = false;

    // The PCRE2 free functions do nothing on null, so an Expression left half built by a throwing
    // constructor frees only what it got.
    ~Expression() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
        pcre2_code_free(code);
    }

    // The first match in [subject, subject + size) from start on.
    std::optional<LineMatch> match(const char* subject, std::size_t size, std::size_t start) {
        const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject);
        const int result = jit ? pcre2_jit_match(code, bytes, size, start, 0, data, context)
                               : pcre2_match(code, bytes, size, start, 0, data, context);
        if (result == PCRE2_ERROR_NOMATCH) {
            return std::nullopt;
        }
        // Any negative result other than no match is an error rather than a miss.
        if (result < 0) {
            throw Error("The regular expression failed: " + pcre2Message(result));
        }
        const PCRE2_SIZE* span = pcre2_get_ovector_pointer(data);
        // The ovector holds start and end; an end before the start is read as length 0.
        return LineMatch{span[0], span[1] >= span[0] ? span[1] - span[0] : 0};
    }
};

TextMatcher::TextMatcher(const SearchPattern& pattern) : pattern_(pattern) {
    if (!pattern.regularExpression) {
        // The pattern is folded once here, so lines are folded only byte by byte as they are
        // compared.
        folded_ = pattern.text;
        if (!pattern.matchCase) {
            for (char& c : folded_) {
                c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
            }
        }
        // A line holds no line end and no NUL, and Pos finds no empty text.
        neverMatches_ = folded_.empty() ||
                        folded_.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
        // The rarest byte, then the rarest other one; on a tie the first and the last place.
        const auto rank = [this](std::size_t i) {
            return commonness(static_cast<unsigned char>(folded_[i]));
        };
        anchorB_ = folded_.empty() ? 0 : folded_.size() - 1;
        // A strict comparison keeps the first of equally rare places: in "ab:c" the ':' ranks 2
        // against 4, so anchorA_ is 2.
        for (std::size_t i = 0; i < folded_.size(); ++i) {
            if (rank(i) < rank(anchorA_)) {
                anchorA_ = i;
            }
        }
        for (std::size_t i = folded_.size(); i-- > 0;) {
            // From the end, a place with a byte other than anchor A's replaces anchorB_ when
            // anchorB_ still sits on A or on A's byte, or is strictly more common; in "ab:c"
            // anchorB_ stays 3. In "x" no place qualifies and anchorB_ stays 0, the same as
            // anchorA_.
            if (i != anchorA_ && folded_[i] != folded_[anchorA_] &&
                (anchorB_ == anchorA_ || folded_[anchorB_] == folded_[anchorA_] ||
                 rank(i) < rank(anchorB_))) {
                anchorB_ = i;
            }
        }
        return;
    }
    expression_ = std::make_unique<Expression>();
    Expression& e = *expression_;
    pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
    // ANYCRLF makes both CR and LF line ends, and with MULTILINE ^ and $ also match at the lines
    // inside a block, as nextCandidate searches many lines at once.
    pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_character_tables(compileContext, latin1Tables());
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    const std::uint32_t options = PCRE2_MULTILINE | (pattern.matchCase ? 0 : PCRE2_CASELESS);
    e.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.text.data()), pattern.text.size(),
                           options, &errorCode, &errorOffset, compileContext);
    pcre2_compile_context_free(compileContext);
    if (e.code == nullptr) {
        throw InvalidPattern("Invalid regular expression: " + pcre2Message(errorCode) +
                             " at offset " + std::to_string(errorOffset));
    }
    // pcre2_jit_compile returns 0 on success; otherwise matching goes through the interpreter.
    e.jit = pcre2_jit_compile(e.code, PCRE2_JIT_COMPLETE) == 0;
    e.data = pcre2_match_data_create_from_pattern(e.code, nullptr);
    e.context = pcre2_match_context_create(nullptr);
    if (e.jit) {
        // A JIT stack that starts at 32 KiB and may grow to 1 MiB, reaching each match through the
        // match context.
        e.stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
        pcre2_jit_stack_assign(e.context, nullptr, e.stack);
    }
    std::uint32_t lookBehind = 0;
    pcre2_pattern_info(e.code, PCRE2_INFO_MAXLOOKBEHIND, &lookBehind);
    const std::string_view text = pattern.text;
    const bool edgeAssertion = text.find("\\A") != text.npos || text.find("\\G") != text.npos ||
                               text.find("\\Z") != text.npos || text.find("\\z") != text.npos;
    // A leading (* setting can change pattern-wide behaviour such as what counts as a line end, so
    // it too sends the expression line by line.
    e.lineByLine = lookBehind > 0 || edgeAssertion || text.starts_with("(*");
}

TextMatcher::~TextMatcher() = default;

std::optional<LineMatch> TextMatcher::findInLine(std::string_view line, std::size_t from) const {
    // from may equal the line's size, so an expression can still find an empty match at the line's
    // end.
    if (from > line.size()) {
        return std::nullopt;
    }
    if (expression_) {
        // The whole line is the subject, with from as the start, so lookbehind sees the bytes
        // before from.
        return expression_->match(line.data(), line.size(), from);
    }
    if (neverMatches_) {
        return std::nullopt;
    }
    const char* end = line.data() + line.size();
    const char* hit = nextPlain(line.data() + from, end);
    if (hit == end) {
        return std::nullopt;
    }
    // A plain match is always as long as the pattern, since folding keeps each byte one byte.
    return LineMatch{static_cast<std::size_t>(hit - line.data()), folded_.size()};
}

const char* TextMatcher::nextCandidate(const char* begin, const char* end) const {
    if (expression_) {
        if (expression_->lineByLine) {
            // begin is given as the candidate, so a match a block-wide search could miss is not
            // skipped.
            return begin;
        }
        const auto found = expression_->match(begin, static_cast<std::size_t>(end - begin), 0);
        // The block is searched from its start; no match gives end.
        return found ? begin + found->start : end;
    }
    return neverMatches_ ? end : nextPlain(begin, end);
}

// The search compares two rare bytes of the pattern at 32 places at once and looks closer only
// where both agree.
const char* TextMatcher::nextPlain(const char* begin, const char* end) const {
    const std::size_t n = folded_.size();
    // Fewer bytes than the pattern hold no match; this also keeps lastStart from pointing before
    // begin.
    if (static_cast<std::size_t>(end - begin) < n) {
        return end;
    }
#if defined(__x86_64__)
    static const bool avx2 = haveAvx2();
    if (avx2) {
        return nextPlainAvx2(begin, end);
    }
#endif
    const auto first = static_cast<unsigned char>(folded_[anchorA_]);
    const auto last = static_cast<unsigned char>(folded_[anchorB_]);
    const char* const lastStart = end - n;
    if (pattern_.matchCase) {
        for (const char* p = begin; p <= lastStart; ++p) {
            const char* at = static_cast<const char*>(
                std::memchr(p + anchorA_, first, static_cast<std::size_t>(lastStart - p) + 1));
            if (at == nullptr) {
                return end;
            }
            p = at - anchorA_;
            if (static_cast<unsigned char>(p[anchorB_]) == last &&
                std::memcmp(p, folded_.data(), n) == 0) {
                return p;
            }
        }
        return end;
    }
    for (const char* p = begin; p <= lastStart; ++p) {
        // Without case both anchors are folded and compared before the full folded comparison.
        if (kFold[static_cast<unsigned char>(p[anchorA_])] == first &&
            kFold[static_cast<unsigned char>(p[anchorB_])] == last &&
            equalFolded(p, folded_.data(), n)) {
            return p;
        }
    }
    return end;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) const char* TextMatcher::nextPlainAvx2(const char* begin,
                                                                       const char* end) const {
    const std::size_t n = folded_.size();
    const auto first = static_cast<unsigned char>(folded_[anchorA_]);
    const auto last = static_cast<unsigned char>(folded_[anchorB_]);
    // Without case a place may hold the folded byte or its capital, the only bytes folding to it;
    // with case both are the byte itself.
    const auto firstCapital = pattern_.matchCase ? first : capitalOf(first);
    const auto lastCapital = pattern_.matchCase ? last : capitalOf(last);
    const __m256i firstA = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i firstB = _mm256_set1_epi8(static_cast<char>(firstCapital));
    const __m256i lastA = _mm256_set1_epi8(static_cast<char>(last));
    const __m256i lastB = _mm256_set1_epi8(static_cast<char>(lastCapital));
    const bool exact = pattern_.matchCase;
    auto matchesAt = [&](const char* p) {
        return exact ? std::memcmp(p, folded_.data(), n) == 0 : equalFolded(p, folded_.data(), n);
    };
    const char* p = begin;
    // Positions p whose 32 starts and 32 ends both lie inside the range.
    while (static_cast<std::size_t>(end - p) >= n - 1 + 32) {
        const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + anchorA_));
        const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + anchorB_));
        const __m256i headHit =
            _mm256_or_si256(_mm256_cmpeq_epi8(head, firstA), _mm256_cmpeq_epi8(head, firstB));
        const __m256i tailHit =
            _mm256_or_si256(_mm256_cmpeq_epi8(tail, lastA), _mm256_cmpeq_epi8(tail, lastB));
        auto mask =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(headHit, tailHit)));
        while (mask != 0) {
            // The lowest bit goes first, so the earliest match is returned.
            const char* at = p + __builtin_ctz(mask);
            if (matchesAt(at)) {
                return at;
            }
            mask &= mask - 1;
        }
        p += 32;
    }
    // The remaining starts, at most 31, are checked one at a time with the same test.
    for (; end - p >= static_cast<std::ptrdiff_t>(n); ++p) {
        const auto head = static_cast<unsigned char>(p[anchorA_]);
        const auto tail = static_cast<unsigned char>(p[anchorB_]);
        if ((head == first || head == firstCapital) && (tail == last || tail == lastCapital) &&
            matchesAt(p)) {
            return p;
        }
    }
    return end;
}
#else
// nextPlain calls this only on x86-64, so this body is never reached.
const char* TextMatcher::nextPlainAvx2(const char* begin, const char* end) const {
    return end;
}
#endif

}  // namespace veltrace
