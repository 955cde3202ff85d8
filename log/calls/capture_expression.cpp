/*
 * Wraps PCRE2 so that one compiled expression can serve many matchers. CaptureExpression compiles
 * the text once, tries to JIT-compile it, counts its groups and notes a literal that every match
 * must hold. Each CaptureMatcher owns its own match data and limits, skips lines that lack that
 * literal, and reads groups out of the line it last matched. A matcher keeps only a reference to
 * its expression and a view of the line, so both must outlive its use of group.
 */
#include "log/calls/capture_expression.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "log/calls/call_rules.h"
#include "log/search/required_literal.h"

namespace veltrace {

namespace {

// Enough for any sensible rule on a decoded line; a line that needs more counts as no match.
constexpr std::uint32_t kMatchLimit = 1'000'000;
constexpr std::uint32_t kDepthLimit = 100'000;

// Falls back to the bare error code when PCRE2 has no message for it.
std::string errorText(int code) {
    PCRE2_UCHAR text[256];
    if (pcre2_get_error_message(code, text, sizeof text) < 0) {
        return "error " + std::to_string(code);
    }
    return reinterpret_cast<const char*>(text);
}

}  // namespace

struct CaptureExpression::Code {
    pcre2_code* code = nullptr;
    bool jit = false;

    ~Code() { pcre2_code_free(code); }
};

CaptureExpression::CaptureExpression(std::string_view text, std::string_view role)
    : code_(std::make_unique<Code>()) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    // ANYCRLF makes CR, LF and CR LF all count as line ends for the expression.
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    code_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                                &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (code_->code == nullptr) {
        throw InvalidCallRules("The " + std::string(role) + " is invalid: " + errorText(errorCode) +
                               " at offset " + std::to_string(errorOffset));
    }
    // A failed JIT compile is not an error: match then runs the interpreter on the same code.
    code_->jit = pcre2_jit_compile(code_->code, PCRE2_JIT_COMPLETE) == 0;
    // The group count bounds the numbers that group accepts.
    pcre2_pattern_info(code_->code, PCRE2_INFO_CAPTURECOUNT, &groups_);
    required_ = requiredLiteral(text);
}

CaptureExpression::~CaptureExpression() = default;

struct CaptureMatcher::Data {
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;

    ~Data() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
    }
};

CaptureMatcher::CaptureMatcher(const CaptureExpression& expression)
    : expression_(expression), data_(std::make_unique<Data>()) {
    // The match data is sized from the pattern, so it has room for every group's pair of offsets.
    data_->data = pcre2_match_data_create_from_pattern(expression.code_->code, nullptr);
    data_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(data_->context, kMatchLimit);
    pcre2_set_depth_limit(data_->context, kDepthLimit);
}

CaptureMatcher::~CaptureMatcher() = default;

bool CaptureMatcher::match(std::string_view line) {
    // When the required literal is absent the line cannot match, so PCRE2 is not run at all.
    if (!expression_.required_.empty() &&
        line.find(expression_.required_) == std::string_view::npos) {
        return false;
    }
    line_ = line;
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(line.data());
    const CaptureExpression::Code& code = *expression_.code_;
    const int result =
        code.jit
            ? pcre2_jit_match(code.code, subject, line.size(), 0, 0, data_->data, data_->context)
            : pcre2_match(code.code, subject, line.size(), 0, 0, data_->data, data_->context);
    // Any result that is not positive counts as no match, so a line that hits the match or depth
    // limit is simply unmatched.
    return result > 0;
}

std::string_view CaptureMatcher::group(std::uint32_t k) const {
    // Group 0 is the whole match; a number beyond the expression's groups or the ovector gives
    // empty text.
    if (k > expression_.groups_ || k >= pcre2_get_ovector_count(data_->data)) {
        return {};
    }
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(data_->data);
    // A group that took no part, or a span whose end lies before its start, gives empty text.
    if (span[2 * k] == PCRE2_UNSET || span[2 * k + 1] < span[2 * k]) {
        return {};
    }
    return line_.substr(span[2 * k], span[2 * k + 1] - span[2 * k]);
}

}  // namespace veltrace
