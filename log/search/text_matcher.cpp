#include "log/search/text_matcher.h"

#include "log/search/required_literal.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace veltrace {

namespace {

constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (unsigned c = 0; c < 256; ++c) {
        const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
        table[c] = static_cast<unsigned char>(upper ? c + 0x20 : c);
    }
    return table;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

std::string foldedText(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
    }
    return text;
}

// The other case of a folded byte (its capital letter), or the byte itself.
unsigned char capitalOf(unsigned char folded) {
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
        if (kFold[static_cast<unsigned char>(text[i])] != static_cast<unsigned char>(folded[i])) {
            return false;
        }
    }
    return true;
}

// The first place in [begin, end) where the key's bytes stand, one place at a time.
template <typename Key>
const char* scanScalar(const Key& key, const char* begin, const char* end) {
    const std::size_t n = key.folded.size();
    if (static_cast<std::size_t>(end - begin) < n) {
        return end;
    }
    const char* const lastStart = end - n;
    if (key.exact) {
        for (const char* p = begin; p <= lastStart; ++p) {
            const char* at = static_cast<const char*>(std::memchr(
                p + key.anchorA, key.first, static_cast<std::size_t>(lastStart - p) + 1));
            if (at == nullptr) {
                return end;
            }
            p = at - key.anchorA;
            if (static_cast<unsigned char>(p[key.anchorB]) == key.last &&
                std::memcmp(p, key.folded.data(), n) == 0) {
                return p;
            }
        }
        return end;
    }
    for (const char* p = begin; p <= lastStart; ++p) {
        if (kFold[static_cast<unsigned char>(p[key.anchorA])] == key.first &&
            kFold[static_cast<unsigned char>(p[key.anchorB])] == key.last &&
            equalFolded(p, key.folded.data(), n)) {
            return p;
        }
    }
    return end;
}

#if defined(__x86_64__)
// One bit for each byte of a vector of compare results, from 16-byte parts.
template <std::size_t Width, typename Vector>
std::uint32_t byteMask(const Vector& compared) {
    std::uint32_t bits = 0;
    for (std::size_t part = 0; part < Width; part += 16) {
        __m128i piece;
        std::memcpy(&piece, reinterpret_cast<const char*>(&compared) + part, 16);
        bits |= static_cast<std::uint32_t>(_mm_movemask_epi8(piece)) << part;
    }
    return bits;
}

// The key's two rare bytes are compared at Width places at once; only where both agree is the
// whole key compared. Built as plain vector code, so that one body serves SSE2 and AVX2.
template <std::size_t Width, typename Key>
const char* scanWide(const Key& key, const char* begin, const char* end) {
    typedef unsigned char Bytes __attribute__((vector_size(Width)));
    typedef signed char Agreement __attribute__((vector_size(Width)));
    const std::size_t n = key.folded.size();
    auto load = [](const auto& repeated) {
        Bytes bytes;
        std::memcpy(&bytes, repeated.data(), Width);
        return bytes;
    };
    const Bytes first = load(key.firstRepeated);
    const Bytes firstOther = load(key.firstOtherRepeated);
    const Bytes last = load(key.lastRepeated);
    const Bytes lastOther = load(key.lastOtherRepeated);
    // The first of the Width starts from p whose whole key lies inside the range, or nullptr.
    auto firstAt = [&](const char* p) -> const char* {
        Bytes head;
        Bytes tail;
        std::memcpy(&head, p + key.anchorA, Width);
        std::memcpy(&tail, p + key.anchorB, Width);
        const Agreement both =
            ((head == first) | (head == firstOther)) & ((tail == last) | (tail == lastOther));
        for (std::uint32_t mask = byteMask<Width>(both); mask != 0; mask &= mask - 1) {
            const char* at = p + __builtin_ctz(mask);
            if (key.exact ? std::memcmp(at, key.folded.data(), n) == 0
                          : equalFolded(at, key.folded.data(), n)) {
                return at;
            }
        }
        return nullptr;
    };
    const std::size_t window = n - 1 + Width;
    if (static_cast<std::size_t>(end - begin) < window) {
        return scanScalar(key, begin, end);
    }
    const char* p = begin;
    for (; static_cast<std::size_t>(end - p) >= window; p += Width) {
        if (const char* at = firstAt(p)) {
            return at;
        }
    }
    // The last starts, in one window that overlaps starts found empty already: a short line,
    // such as a summary line, then needs no byte-by-byte look at its end.
    if (p < end) {
        if (const char* at = firstAt(end - window)) {
            return at;
        }
    }
    return end;
}

template <typename Key>
__attribute__((target("avx2"), flatten)) const char* scanAvx2(const Key& key, const char* begin,
                                                              const char* end) {
    return scanWide<32>(key, begin, end);
}

__attribute__((target("avx2"))) bool haveAvx2() {
    return __builtin_cpu_supports("avx2");
}
#endif

ByteScan bestByteScan() {
#if defined(__x86_64__)
    static const bool avx2 = haveAvx2();
    return avx2 ? ByteScan::Avx2 : ByteScan::Sse2;
#else
    return ByteScan::Scalar;
#endif
}

// PCRE2's character tables with Latin-1 case pairs, so that an expression without "Match case"
// folds the same letters as a plain search. The layout (lower-case table, then case-flip table,
// 256 bytes each) is the one pcre2_maketables documents for its result.
const unsigned char* latin1Tables() {
    static const std::vector<unsigned char> tables = [] {
        constexpr std::size_t kLength = 1088;
        constexpr std::size_t kLowerCase = 0;
        constexpr std::size_t kFlipCase = 256;
        const unsigned char* built = pcre2_maketables(nullptr);
        std::vector<unsigned char> copy(built, built + kLength);
        pcre2_maketables_free(nullptr, built);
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
    if (pcre2_get_error_message(code, text, sizeof text) < 0) {
        return "error " + std::to_string(code);
    }
    return reinterpret_cast<const char*>(text);
}

// The work one line may cost: enough for any sensible expression on a long line, little enough
// that a line that needs more takes a few milliseconds to find out.
constexpr std::uint32_t kMatchLimit = 5'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;
// From this length on, a line is matched by the expression built with a call-out at each of its
// items, which asks the search's pace whether to go on: the time an expression takes grows with
// the square of the line's length (or worse) without touching the limits above.
constexpr std::size_t kPacedLineLength = 8192;
// The call-outs between two questions to the pace.
constexpr unsigned kCalloutsPerQuestion = 64;
// The work a long line may cost, for each of its bytes: each item the expression tries counts
// one, and each byte it moves forward over the line one more. An expression that tries every
// start and reads on to the line's end from each (x+[yz] on a line of x) needs the square of
// the line's length; any sensible one needs a few steps a byte.
constexpr std::uint64_t kWorkPerByte = 256;
// What the call-out returns to stop the match (any negative number ends it with that result).
constexpr int kStoppedByPace = -100000;
constexpr int kTooCostly = -100001;

bool isLimit(int result) {
    return result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_DEPTHLIMIT ||
           result == PCRE2_ERROR_HEAPLIMIT || result == PCRE2_ERROR_JIT_STACKLIMIT ||
           result == PCRE2_ERROR_NOMEMORY;
}

}  // namespace

unsigned char foldLatin1(unsigned char byte) {
    return kFold[byte];
}

bool byteScanAvailable(ByteScan scan) {
    switch (scan) {
        case ByteScan::Best:
        case ByteScan::Scalar:
            return true;
        case ByteScan::Sse2:
            return bestByteScan() != ByteScan::Scalar;
        case ByteScan::Avx2:
            return bestByteScan() == ByteScan::Avx2;
    }
    return false;
}

struct TextMatcher::Expression {
    // One compiled form of the expression.
    struct Code {
        pcre2_code* code = nullptr;
        bool jit = false;
        ~Code() { pcre2_code_free(code); }
    };
    std::string text;
    std::uint32_t options = 0;
    Code plain;
    std::unique_ptr<Code> paced;  // with call-outs, made for the first long line
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    // The pace of the line being matched, and the call-outs since it was last asked.
    SearchPace* pace = nullptr;
    unsigned callouts = 0;
    // The work spent on the line being matched, what it may cost, and where the match was at
    // the last call-out.
    std::uint64_t work = 0;
    std::uint64_t budget = 0;
    std::size_t lastPosition = 0;

    ~Expression() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
    }

    // Compiles the expression with extra options; fails with InvalidPattern.
    void compile(Code& into, std::uint32_t extra) const {
        pcre2_compile_context* compileContext = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(compileContext, PCRE2_NEWLINE_ANYCRLF);
        pcre2_set_character_tables(compileContext, latin1Tables());
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        into.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                  options | extra, &errorCode, &errorOffset, compileContext);
        pcre2_compile_context_free(compileContext);
        if (into.code == nullptr) {
            throw InvalidPattern("Invalid regular expression: " + pcre2Message(errorCode) +
                                 " at offset " + std::to_string(errorOffset));
        }
        into.jit = pcre2_jit_compile(into.code, PCRE2_JIT_COMPLETE) == 0;
    }

    static int callout(pcre2_callout_block* block, void* self) {
        auto& expression = *static_cast<Expression*>(self);
        const std::size_t position = block->current_position;
        expression.work +=
            1 + (position > expression.lastPosition ? position - expression.lastPosition : 0);
        expression.lastPosition = position;
        if (expression.work > expression.budget) {
            return kTooCostly;
        }
        if (expression.pace == nullptr || ++expression.callouts < kCalloutsPerQuestion) {
            return 0;
        }
        expression.callouts = 0;
        return expression.pace->goOn() ? 0 : kStoppedByPace;
    }

    // The first match in [subject, subject + size) from start on.
    std::optional<LineMatch> match(const char* subject, std::size_t size, std::size_t start,
                                   SearchPace* linePace) {
        const Code* code = &plain;
        if (size >= kPacedLineLength) {
            if (!paced) {
                paced = std::make_unique<Code>();
                compile(*paced, PCRE2_AUTO_CALLOUT);
            }
            code = paced.get();
        }
        pace = linePace;
        callouts = 0;
        work = 0;
        budget = kWorkPerByte * size;
        lastPosition = start;
        const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject);
        const int result = code->jit
                               ? pcre2_jit_match(code->code, bytes, size, start, 0, data, context)
                               : pcre2_match(code->code, bytes, size, start, 0, data, context);
        pace = nullptr;
        if (result == PCRE2_ERROR_NOMATCH) {
            return std::nullopt;
        }
        if (result == kStoppedByPace) {
            throw SearchCancelled();
        }
        if (result == kTooCostly) {
            throw MatchLimitExceeded("it needs more work than a line of this length allows");
        }
        if (isLimit(result)) {
            throw MatchLimitExceeded(pcre2Message(result));
        }
        if (result < 0) {
            throw Error("The regular expression failed: " + pcre2Message(result));
        }
        const PCRE2_SIZE* span = pcre2_get_ovector_pointer(data);
        return LineMatch{span[0], span[1] >= span[0] ? span[1] - span[0] : 0};
    }

    // The bytes that every match needs, as PCRE2 itself knows them: the first byte of every
    // match and the last fixed byte, folded, the rarer first.
    std::string neededBytes() const {
        std::string needed;
        const std::pair<std::uint32_t, std::uint32_t> kinds[] = {
            {PCRE2_INFO_FIRSTCODETYPE, PCRE2_INFO_FIRSTCODEUNIT},
            {PCRE2_INFO_LASTCODETYPE, PCRE2_INFO_LASTCODEUNIT}};
        for (const auto& [typeInfo, unitInfo] : kinds) {
            std::uint32_t type = 0;
            std::uint32_t unit = 0;
            pcre2_pattern_info(plain.code, typeInfo, &type);
            pcre2_pattern_info(plain.code, unitInfo, &unit);
            if (type != 1 || unit > 0xFF) {
                continue;
            }
            const auto byte = static_cast<char>(kFold[unit]);
            if (needed.empty() ||
                commonness(kFold[unit]) >= commonness(static_cast<unsigned char>(needed.front()))) {
                needed.push_back(byte);
            } else {
                needed.insert(needed.begin(), byte);
            }
        }
        return needed;
    }
};

TextMatcher::TextMatcher(const SearchPattern& pattern, ByteScan scan)
    : pattern_(pattern), scan_(scan == ByteScan::Best ? bestByteScan() : scan) {
    if (!byteScanAvailable(scan_)) {
        throw Error("This processor lacks the instructions of the requested byte scan");
    }
    if (pattern.regularExpression) {
        expression_ = std::make_unique<Expression>();
        Expression& e = *expression_;
        e.text = pattern.text;
        e.options = PCRE2_MULTILINE | (pattern.matchCase ? 0 : PCRE2_CASELESS);
        e.compile(e.plain, 0);
        e.data = pcre2_match_data_create_from_pattern(e.plain.code, nullptr);
        e.context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(e.context, kMatchLimit);
        pcre2_set_depth_limit(e.context, kDepthLimit);
        pcre2_set_callout(e.context, &Expression::callout, &e);
        e.stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
        pcre2_jit_stack_assign(e.context, nullptr, e.stack);
        // Only lines that hold the text every match needs go to PCRE2: a run of plain
        // characters read from the expression (as it stands, or in either case when case does
        // not matter), else the rarest byte PCRE2 knows every match needs, in either case since
        // parts of the expression may ignore case. Before PCRE2 reads a line, the line is also
        // checked for the other bytes PCRE2 knows: it looks for them itself only in short
        // lines, and without them it may try every start of a long line in vain.
        const std::string literal = requiredLiteral(pattern.text);
        requiredBytes_ = e.neededBytes();
        for (const char byte : requiredBytes_) {
            requiredCapitals_ += static_cast<char>(capitalOf(static_cast<unsigned char>(byte)));
        }
        if (literal.size() > std::min<std::size_t>(requiredBytes_.size(), 1)) {
            key_.exact = pattern.matchCase;
            key_.folded = key_.exact ? literal : foldedText(literal);
        } else if (!requiredBytes_.empty()) {
            key_.folded.assign(1, requiredBytes_.front());
            key_.exact = false;
        }
    } else {
        key_.exact = pattern.matchCase;
        key_.folded = key_.exact ? pattern.text : foldedText(pattern.text);
        // A line holds no line end and no NUL, and Pos finds no empty text.
        neverMatches_ = key_.folded.empty() || key_.folded.find_first_of(std::string_view(
                                                   "\r\n\0", 3)) != std::string::npos;
    }
    // The rarest byte, then the rarest other one; on a tie the first and the last place.
    const std::string& folded = key_.folded;
    const auto rank = [&folded](std::size_t i) {
        return commonness(static_cast<unsigned char>(folded[i]));
    };
    key_.anchorB = folded.empty() ? 0 : folded.size() - 1;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (rank(i) < rank(key_.anchorA)) {
            key_.anchorA = i;
        }
    }
    for (std::size_t i = folded.size(); i-- > 0;) {
        if (i != key_.anchorA && folded[i] != folded[key_.anchorA] &&
            (key_.anchorB == key_.anchorA || folded[key_.anchorB] == folded[key_.anchorA] ||
             rank(i) < rank(key_.anchorB))) {
            key_.anchorB = i;
        }
    }
    if (!folded.empty()) {
        key_.first = static_cast<unsigned char>(folded[key_.anchorA]);
        key_.last = static_cast<unsigned char>(folded[key_.anchorB]);
        key_.firstOther = key_.exact ? key_.first : capitalOf(key_.first);
        key_.lastOther = key_.exact ? key_.last : capitalOf(key_.last);
        key_.firstRepeated.fill(key_.first);
        key_.firstOtherRepeated.fill(key_.firstOther);
        key_.lastRepeated.fill(key_.last);
        key_.lastOtherRepeated.fill(key_.lastOther);
    }
}

TextMatcher::~TextMatcher() = default;

std::optional<LineMatch> TextMatcher::findInLine(std::string_view line, std::size_t from,
                                                 SearchPace* pace) const {
    if (from > line.size()) {
        return std::nullopt;
    }
    if (expression_) {
        if (!holdsRequiredBytes(line.substr(from))) {
            return std::nullopt;
        }
        return expression_->match(line.data(), line.size(), from, pace);
    }
    if (neverMatches_) {
        return std::nullopt;
    }
    const char* end = line.data() + line.size();
    const char* hit = nextPlain(line.data() + from, end);
    if (hit == end) {
        return std::nullopt;
    }
    return LineMatch{static_cast<std::size_t>(hit - line.data()), key_.folded.size()};
}

bool TextMatcher::holdsRequiredBytes(std::string_view text) const {
    if (!key_.folded.empty() &&
        nextPlain(text.data(), text.data() + text.size()) == text.data() + text.size()) {
        return false;
    }
    for (std::size_t i = 0; i < requiredBytes_.size(); ++i) {
        if (text.find(requiredBytes_[i]) == std::string_view::npos &&
            text.find(requiredCapitals_[i]) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

const char* TextMatcher::nextCandidate(const char* begin, const char* end) const {
    if (neverMatches_) {
        return end;
    }
    if (key_.folded.empty()) {
        return begin;  // an expression that needs no particular byte: every line is a candidate
    }
    return nextPlain(begin, end);
}

const char* TextMatcher::nextPlain(const char* begin, const char* end) const {
    switch (scan_) {
#if defined(__x86_64__)
        case ByteScan::Avx2:
            return scanAvx2(key_, begin, end);
        case ByteScan::Sse2:
            return scanWide<16>(key_, begin, end);
#endif
        default:
            return scanScalar(key_, begin, end);
    }
}

}  // namespace veltrace
