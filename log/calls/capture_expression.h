#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace veltrace {

// A compiled Perl-compatible expression whose groups are read out (PCRE2, 8-bit, JIT), shared
// by the threads that match it; each thread matches through a CaptureMatcher of its own.
class CaptureExpression {
public:
    // Fails with InvalidCallRules naming what the expression is for.
    CaptureExpression(std::string_view text, std::string_view role);
    ~CaptureExpression();
    CaptureExpression(const CaptureExpression&) = delete;
    CaptureExpression& operator=(const CaptureExpression&) = delete;

    std::uint32_t groups() const { return groups_; }
    // The plain text that every match holds (empty when none is certain): lines without it are
    // not matched at all.
    const std::string& required() const { return required_; }

private:
    friend class CaptureMatcher;
    struct Code;
    std::unique_ptr<Code> code_;
    std::uint32_t groups_ = 0;
    std::string required_;
};

class CaptureMatcher {
public:
    explicit CaptureMatcher(const CaptureExpression& expression);
    ~CaptureMatcher();
    CaptureMatcher(const CaptureMatcher&) = delete;
    CaptureMatcher& operator=(const CaptureMatcher&) = delete;

    // Whether line matches; then group(k) is the text of group k (empty when it took no part).
    bool match(std::string_view line);
    std::string_view group(std::uint32_t k) const;

private:
    const CaptureExpression& expression_;
    struct Data;
    std::unique_ptr<Data> data_;
    std::string_view line_;
};

}  // namespace veltrace
