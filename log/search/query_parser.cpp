#include <algorithm>
#include <charconv>
#include <optional>

#include "log/search/query.h"
#include "log/search/text_matcher.h"

namespace veltrace {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where a word ends: at a blank, a parenthesis or the end of the query.
bool endsWord(char c) {
    return isBlank(c) || c == '(' || c == ')';
}

std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(foldLatin1(static_cast<unsigned char>(c)));
    }
    return out;
}

// The fields a field term's name compares, or 0 for a name that is none.
std::uint16_t fieldsNamed(std::string_view name) {
    if (name == "proto") {
        return fieldBit(RowField::Protocol2) | fieldBit(RowField::Protocol3) |
               fieldBit(RowField::Protocol4) | fieldBit(RowField::Protocol5);
    }
    if (name == "msg") {
        return fieldBit(RowField::Message2) | fieldBit(RowField::Message3) |
               fieldBit(RowField::Message4) | fieldBit(RowField::Message5);
    }
    const auto field = rowFieldNamed(name);
    return field ? fieldBit(*field) : 0;
}

// The length of a field term's name at the front of text (lower-case letters, then at most
// one digit, then a colon), or 0 when the word is no field term.
std::size_t fieldNameLength(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= 'a' && text[n] <= 'z') {
        ++n;
    }
    if (n == 0) {
        return 0;
    }
    if (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        ++n;
    }
    return n < text.size() && text[n] == ':' ? n : 0;
}

QueryNode makeNode(QueryNode::Kind kind, std::size_t offset) {
    QueryNode node;
    node.kind = kind;
    node.offset = offset;
    return node;
}

std::optional<std::uint64_t> parseNumber(std::string_view digits) {
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        return UINT64_MAX;  // more messages than any log holds
    }
    return value;
}

class Parser {
public:
    Parser(std::string_view text, const std::vector<std::string_view>& predicateNames)
        : text_(text), predicateNames_(predicateNames) {}

    Query parse() {
        next();
        if (token_.kind == Token::End) {
            throw InvalidQuery("empty query", 0);
        }
        query_.root = parseOr();
        if (token_.kind == Token::RParen) {
            throw InvalidQuery("')' without '('", token_.offset);
        }
        return std::move(query_);
    }

private:
    struct Token {
        enum Kind { End, LParen, RParen, And, Or, Not, Minus, Term } kind = End;
        std::size_t offset = 0;
        std::size_t term = 0;  // Term: its node
    };

    bool startsTerm() const {
        return token_.kind == Token::LParen || token_.kind == Token::Not ||
               token_.kind == Token::Minus || token_.kind == Token::Term;
    }

    std::size_t add(QueryNode node) {
        query_.nodes.push_back(std::move(node));
        return query_.nodes.size() - 1;
    }

    // Operands joined by op; a run of one is the operand itself.
    std::size_t join(QueryNode::Kind op, std::vector<std::size_t> operands) {
        if (operands.size() == 1) {
            return operands.front();
        }
        QueryNode node = makeNode(op, query_.nodes[operands.front()].offset);
        node.operands = std::move(operands);
        return add(std::move(node));
    }

    std::size_t parseOr() {
        std::vector<std::size_t> operands{parseAnd()};
        while (token_.kind == Token::Or) {
            next();
            operands.push_back(parseAnd());
        }
        return join(QueryNode::Kind::Or, std::move(operands));
    }

    std::size_t parseAnd() {
        std::vector<std::size_t> operands{parseUnary()};
        for (;;) {
            if (token_.kind == Token::And) {
                next();
            } else if (!startsTerm()) {
                break;
            }
            operands.push_back(parseUnary());
        }
        return join(QueryNode::Kind::And, std::move(operands));
    }

    std::size_t parseUnary() {
        if (token_.kind == Token::Not || token_.kind == Token::Minus) {
            const std::size_t offset = token_.offset;
            next();
            QueryNode node = makeNode(QueryNode::Kind::Not, offset);
            node.operands.push_back(parseUnary());
            return add(std::move(node));
        }
        if (token_.kind == Token::LParen) {
            next();
            const std::size_t inner = parseOr();
            if (token_.kind != Token::RParen) {
                throw InvalidQuery("')' expected", token_.offset);
            }
            next();
            return inner;
        }
        if (token_.kind == Token::Term) {
            const std::size_t term = token_.term;
            next();
            return term;
        }
        throw InvalidQuery("term expected", token_.offset);
    }

    // Reads the next token into token_.
    void next() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            ++pos_;
        }
        token_ = Token{Token::End, pos_};
        if (pos_ == text_.size()) {
            return;
        }
        const char c = text_[pos_];
        if (c == '(' || c == ')') {
            token_.kind = c == '(' ? Token::LParen : Token::RParen;
            ++pos_;
            return;
        }
        if (c == '-' && pos_ + 1 < text_.size() && !isBlank(text_[pos_ + 1]) &&
            text_[pos_ + 1] != ')') {
            token_.kind = Token::Minus;
            ++pos_;
            return;
        }
        if (c == '"') {
            term(textTerm(readQuoted('"'), false));
            return;
        }
        if (c == '/') {
            term(expressionTerm());
            return;
        }
        if (const std::size_t nameLength = fieldNameLength(text_.substr(pos_))) {
            term(fieldTerm(nameLength));
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !endsWord(text_[pos_])) {
            ++pos_;
        }
        const std::string_view word = text_.substr(start, pos_ - start);
        if (word == "AND" || word == "OR" || word == "NOT") {
            token_.kind = word == "AND" ? Token::And : word == "OR" ? Token::Or : Token::Not;
            return;
        }
        if (const auto named = std::find(predicateNames_.begin(), predicateNames_.end(), word);
            named != predicateNames_.end()) {
            QueryNode node = makeNode(QueryNode::Kind::Predicate, start);
            node.predicate = static_cast<std::size_t>(named - predicateNames_.begin());
            term(add(std::move(node)));
            return;
        }
        if (const auto range = messageRange(word, start)) {
            term(*range);
            return;
        }
        term(textTerm(std::string(word), false));
    }

    void term(std::size_t node) {
        token_.kind = Token::Term;
        token_.term = node;
    }

    std::size_t textTerm(std::string text, bool regularExpression) {
        QueryNode node = makeNode(QueryNode::Kind::Text, token_.offset);
        node.text = std::move(text);
        node.regularExpression = regularExpression;
        return add(std::move(node));
    }

    // A /regular expression/, compiled once here so that a faulty one is reported with the
    // offset of its fault in the query.
    std::size_t expressionTerm() {
        const std::size_t start = pos_;
        std::string pattern = readQuoted('/');
        try {
            [[maybe_unused]] const TextMatcher compiled(SearchPattern{pattern, true, true});
        } catch (const InvalidPattern& fault) {
            throw InvalidQuery(describeFault(fault.what()), start + 1 + faultOffset(fault.what()));
        }
        return textTerm(std::move(pattern), true);
    }

    // The matcher's text "Invalid regular expression: WHAT at offset N" without its offset.
    static std::string describeFault(std::string_view text) {
        constexpr std::string_view kLead = "Invalid regular expression: ";
        if (text.starts_with(kLead)) {
            text.remove_prefix(kLead.size());
        }
        return "invalid regular expression (" + std::string(text.substr(0, text.rfind(kAt))) + ")";
    }
    static std::size_t faultOffset(std::string_view text) {
        const auto at = text.rfind(kAt);
        return at == std::string_view::npos ? 0
                                            : parseNumber(text.substr(at + kAt.size())).value_or(0);
    }
    static constexpr std::string_view kAt = " at offset ";

    // The text between the quote at pos_ and the next one not escaped by a backslash. In a
    // phrase "\"" and "\\" stand for the quote and the backslash; in an expression only "\/"
    // loses its backslash, so that the expression's own escapes stay as written.
    std::string readQuoted(char quote) {
        std::string text;
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != quote) {
            if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) {
                const char escaped = text_[pos_ + 1];
                if (escaped == quote) {
                    text += quote;
                    pos_ += 2;
                    continue;
                }
                if (escaped == '\\') {
                    text.append(quote == '"' ? "\\" : "\\\\");
                    pos_ += 2;
                    continue;
                }
            }
            text += text_[pos_++];
        }
        if (pos_ == text_.size()) {
            throw InvalidQuery(std::string("'") + quote + "' expected", pos_);
        }
        ++pos_;
        return text;
    }

    std::size_t fieldTerm(std::size_t nameLength) {
        const std::size_t start = pos_;
        const std::string_view name = text_.substr(start, nameLength);
        const std::uint16_t fields = fieldsNamed(name);
        if (fields == 0) {
            throw InvalidQuery("unknown field '" + std::string(name) + "'", start);
        }
        pos_ += nameLength + 1;
        std::string value;
        const std::size_t valueStart = pos_;
        if (pos_ < text_.size() && text_[pos_] == '"') {
            value = readQuoted('"');
        } else {
            while (pos_ < text_.size() && !endsWord(text_[pos_])) {
                ++pos_;
            }
            if (pos_ == valueStart) {
                throw InvalidQuery("value expected after '" + std::string(name) + ":'", pos_);
            }
            value = text_.substr(valueStart, pos_ - valueStart);
        }
        QueryNode node = makeNode(QueryNode::Kind::Field, start);
        node.fields = fields;
        if (fields == fieldBit(RowField::Time)) {
            node.kind = QueryNode::Kind::TimeRange;
            node.time = parseTimeRange(value, valueStart);
            return add(std::move(node));
        }
        if (value.ends_with('*')) {
            node.prefix = true;
            value.pop_back();
        }
        node.text = folded(value);
        return add(std::move(node));
    }

    std::optional<std::size_t> messageRange(std::string_view word, std::size_t start) {
        if (!word.starts_with('#')) {
            return std::nullopt;
        }
        const std::string_view range = word.substr(1);
        const auto dots = range.find("..");
        const auto first = parseNumber(range.substr(0, dots));
        const auto last =
            dots == std::string_view::npos ? first : parseNumber(range.substr(dots + 2));
        if (!first || !last) {
            return std::nullopt;
        }
        QueryNode node = makeNode(QueryNode::Kind::MessageRange, start);
        node.first = *first;
        node.last = *last;
        return add(std::move(node));
    }

    std::string_view text_;
    const std::vector<std::string_view>& predicateNames_;
    std::size_t pos_ = 0;
    Token token_;
    Query query_;
};

}  // namespace

bool Query::hasTextTerm() const {
    return std::any_of(nodes.begin(), nodes.end(),
                       [](const QueryNode& node) { return node.kind == QueryNode::Kind::Text; });
}

Query parseQuery(std::string_view text, const std::vector<std::string_view>& predicateNames) {
    return Parser(text, predicateNames).parse();
}

}  // namespace veltrace
