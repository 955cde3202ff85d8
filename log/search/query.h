#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "log/search/query_fields.h"
#include "log/search/time_range.h"

namespace veltrace {

// A query that does not parse; the text names the fault and the offset where it is, and then
// what may help to mend it.
class InvalidQuery : public Error {
public:
    InvalidQuery(const std::string& what, std::size_t offset, const std::string& help = {})
        : Error("Invalid query: " + what + " at offset " + std::to_string(offset) +
                (help.empty() ? "" : "; " + help)),
          offset_(offset) {}

    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// One node of a parsed query. Operators name their operands by their place in Query::nodes.
struct QueryNode {
    enum class Kind : std::uint8_t {
        And,           // every operand holds
        Or,            // some operand holds
        Not,           // its one operand does not hold
        Text,          // some searched line contains text, or matches it as an expression
        Field,         // one of fields, trimmed, equals value (or begins with it) without case
        TimeRange,     // the message's time lies within the range `time`
        NumberRange,   // one of fields, trimmed, is a decimal number within [first, last]
        MessageRange,  // the message's number (from 1) lies within [first, last]
        Predicate,     // the caller's predicate number `predicate` holds for the message
        Call,          // the message belongs to a call whose value `values` names holds
    };

    Kind kind = Kind::And;
    std::size_t offset = 0;  // where the node's text begins in the query
    std::vector<std::size_t> operands;
    std::string text;  // Text: the pattern; Field: the value
    TimeRange time;
    bool regularExpression = false;
    bool prefix = false;       // Field: value is a prefix
    std::uint16_t fields = 0;  // Field, NumberRange: a bit for each RowField compared
    // Call: which value of the call [first, last] bounds: its number (from 1), its state (by
    // its place in kCallStateNames), its cause's number, or for CallWaiting the milliseconds
    // it may wait (in first).
    FieldValues values = FieldValues::Text;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::size_t predicate = 0;
};

// A parsed query: its nodes and which of them is the whole expression.
struct Query {
    std::vector<QueryNode> nodes;
    std::size_t root = 0;

    const QueryNode& node(std::size_t i) const { return nodes[i]; }
    const QueryNode& rootNode() const { return nodes[root]; }
    // Whether any term looks at the text of the messages rather than at their rows (a call
    // term reads the message's call key there).
    bool hasTextTerm() const;
};

// How deep operators and parentheses may nest in a query: deeper is no query a person means,
// and every walk over a query's tree goes that deep.
inline constexpr std::size_t kQueryDepthLimit = 256;

// Parses a query. Words named in predicateNames (such as "marked") become Predicate terms
// numbered by their place in that list. Fails with InvalidQuery.
Query parseQuery(std::string_view text, const std::vector<std::string_view>& predicateNames = {});

}  // namespace veltrace
