/*
 * Turns a query's text into a tree of nodes held in one vector of a Query, and reports each fault
 * as InvalidQuery with its offset in the text. A tokenizer (next) reads one token ahead and adds a
 * term's node as soon as it reads the term. Recursive descent over OR, then AND (written or
 * implied by juxtaposition), then NOT and parentheses adds the operator nodes after their operands
 * and bounds nesting by kQueryDepthLimit. Words become operators, caller-named predicates, message
 * ranges or text. Field values become number ranges, time ranges, call terms or folded text.
 */
#include <algorithm>
#include <charconv>
#include <optional>

#include "common/text_ops.h"
#include "log/search/query.h"
#include "log/search/text_matcher.h"

namespace veltrace {

namespace {

// Only space and tab separate words; other characters stay inside a word.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool sameWithoutCase(std::string_view a, std::string_view b) {
    return upperCase(a) == upperCase(b);
}

// Each byte is folded on its own with foldLatin1, the same folding as the row side, so that field
// values compare without case.
std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(foldLatin1(static_cast<unsigned char>(c)));
    }
    return out;
}

bool isNameCharacter(char c) {
    return isLetterOrDigit(c) || c == '.' || c == '_';
}

// The length of the name of a field term at the front of text (letters and digits, then a
// colon), or 0 when the word is no field term. A time (12:04) or a run of hex octets (FC:FF)
// is a plain word: its name would start with a digit or be two hex digits. A name with dots or
// underscores (call.state) is one only where its part before the first dot names a field, so
// that words such as Q.931:x stay plain words.
std::size_t fieldNameLength(std::string_view text) {
    // Worked cases: "from:x" gives 4; "12:04" gives 0 because it starts with a digit; "FC:FF"
    // gives 0 because its name is two hex digits; "call.state:x" gives 10; "Q.931:x" gives 0
    // because Q names no field. Any other letter-led word before a colon, such as "foo:x", counts
    // as a field term, and fieldTerm then rejects it as unknown.
    std::size_t n = 0;
    while (n < text.size() && isLetterOrDigit(text[n])) {
        ++n;
    }
    // The run of letters and digits stopped at something other than a colon, such as the dot in
    // call.state, so the name is extended over dots and underscores.
    if (n > 0 && n < text.size() && text[n] != ':' && !isDigit(text[0])) {
        std::size_t whole = n;
        while (whole < text.size() && isNameCharacter(text[whole])) {
            ++whole;
        }
        const std::string_view name = text.substr(0, whole);
        if (whole < text.size() && text[whole] == ':' &&
            queryFieldNamed(name.substr(0, name.find('.')))) {
            return whole;
        }
    }
    if (n == 0 || n == text.size() || text[n] != ':' || isDigit(text[0])) {
        return 0;
    }
    // A two-character name of hex digits is read as an octet such as FC; names like p2 and m2 pass
    // because p and m are not hex digits.
    return n == 2 && isHexDigit(text[0]) && isHexDigit(text[1]) ? 0 : n;
}

QueryNode makeNode(QueryNode::Kind kind, std::size_t offset) {
    QueryNode node;
    node.kind = kind;
    node.offset = offset;
    return node;
}

std::optional<std::uint64_t> parseNumber(std::string_view digits) {
    // Every character must be a digit, so signs, blanks and an empty string all give no number.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), isDigit)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) {
        return UINT64_MAX;  // more than any log or field holds
    }
    return value;
}

// A closed range of numbers; first > last holds none.
struct NumberBounds {
    // The defaults take in every number, so a bound left out of A.. or ..B keeps its end open.
    std::uint64_t first = 0;
    std::uint64_t last = UINT64_MAX;
};

class Parser {
public:
    Parser(std::string_view text, const std::vector<std::string_view>& predicateNames)
        : text_(text), predicateNames_(predicateNames) {}

    Query parse() {
        next();
        // A text of blanks only yields End at once.
        if (token_.kind == Token::End) {
            throw InvalidQuery("empty query", 0);
        }
        query_.root = parseOr();
        // parseAnd stops only at End, ')' or OR, and parseOr consumes every OR, so a stray ')' is
        // the only thing that can remain.
        if (token_.kind == Token::RParen) {
            throw InvalidQuery("')' without '('", token_.offset);
        }
        return std::move(query_);
    }

private:
    struct Token {
        enum Kind { End, LParen, RParen, And, Or, Not, Term } kind = End;
        std::size_t offset = 0;
        std::string_view text;  // as typed
        std::size_t term = 0;   // Term: its node

        bool isOperator() const { return kind == And || kind == Or || kind == Not; }
    };

    bool startsTerm() const {
        return token_.kind == Token::LParen || token_.kind == Token::Not ||
               token_.kind == Token::Term;
    }

    std::size_t add(QueryNode node) {
        query_.nodes.push_back(std::move(node));
        return query_.nodes.size() - 1;
    }

    // Operands joined by op; a run of one is the operand itself.
    std::size_t join(QueryNode::Kind op, std::vector<std::size_t> operands) {
        // A run of one adds no node; a larger one takes its first operand's offset for its errors.
        if (operands.size() == 1) {
            return operands.front();
        }
        QueryNode node = makeNode(op, query_.nodes[operands.front()].offset);
        node.operands = std::move(operands);
        return add(std::move(node));
    }

    std::size_t parseOr() {
        std::vector<std::size_t> operands{parseAnd()};
        // OR binds loosest: "a b OR c" is (a AND b) OR c.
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

    // One level deeper into the query: NOT or a parenthesis at offset.
    void enter(std::size_t offset) {
        // Counts NOT and parentheses alike; three NOTs in a row take three levels until the
        // innermost operand is parsed.
        if (++depth_ > kQueryDepthLimit) {
            throw InvalidQuery("query nested too deeply", offset);
        }
    }

    std::size_t parseUnary() {
        if (token_.kind == Token::Not) {
            const std::size_t offset = token_.offset;
            enter(offset);
            next();
            QueryNode node = makeNode(QueryNode::Kind::Not, offset);
            node.operands.push_back(parseUnary());
            // The level is left only after the whole operand is parsed, so nesting inside it
            // counts toward the limit.
            --depth_;
            return add(std::move(node));
        }
        if (token_.kind == Token::LParen) {
            enter(token_.offset);
            next();
            const std::size_t inner = parseOr();
            if (token_.kind != Token::RParen) {
                throw InvalidQuery("')' expected", token_.offset);
            }
            --depth_;
            next();
            return inner;
        }
        if (token_.kind == Token::Term) {
            const std::size_t term = token_.term;
            next();
            return term;
        }
        // previous_ keeps the operator as typed: "x and" fails with "term expected after 'and'",
        // while "AND x" fails with "term expected before 'AND'". A bare "()" fails with plain
        // "term expected" at the ')'.
        if (previous_.isOperator()) {
            throw InvalidQuery("term expected after '" + std::string(previous_.text) + "'",
                               token_.offset);
        }
        if (token_.isOperator()) {
            throw InvalidQuery("term expected before '" + std::string(token_.text) + "'",
                               token_.offset);
        }
        throw InvalidQuery("term expected", token_.offset);
    }

    // Where a word ends: at a blank, a parenthesis, an && or ||, or the end of the query.
    bool wordEndsAt(std::size_t i) const {
        // A single & or | does not end a word; only the doubled forms do.
        if (i >= text_.size()) {
            return true;
        }
        const std::string_view rest = text_.substr(i);
        return isBlank(rest[0]) || rest[0] == '(' || rest[0] == ')' || rest.starts_with("&&") ||
               rest.starts_with("||");
    }

    // Reads the next token into token_.
    void next() {
        // The outgoing token is kept so that parseUnary can name the operator that lacks a term.
        previous_ = token_;
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            ++pos_;
        }
        token_ = Token{};
        token_.offset = pos_;
        if (pos_ == text_.size()) {
            return;
        }
        const std::string_view rest = text_.substr(pos_);
        auto symbol = [&](Token::Kind kind, std::size_t length) {
            token_.kind = kind;
            token_.text = rest.substr(0, length);
            pos_ += length;
        };
        const char c = rest[0];
        // The checks are tried in this order; '-' and '!' mean NOT only where a token starts, so
        // "a-b" stays one word.
        if (c == '(' || c == ')') {
            symbol(c == '(' ? Token::LParen : Token::RParen, 1);
        } else if (rest.starts_with("&&") || rest.starts_with("||")) {
            symbol(c == '&' ? Token::And : Token::Or, 2);
        } else if (c == '-' || c == '!') {
            symbol(Token::Not, 1);
        } else if (c == '"') {
            // The phrase is read as written; it is neither an operator nor a field term, even when
            // it spells one.
            term(textTerm(readQuoted('"'), false));
        } else if (c == '/') {
            term(expressionTerm());
        } else if (const std::size_t nameLength = fieldNameLength(rest)) {
            term(fieldTerm(nameLength));
        } else {
            word();
        }
    }

    // A word: an operator, a caller's term, a message range or text.
    void word() {
        // token_.offset already equals start here, so text terms added below take the word's
        // offset.
        const std::size_t start = pos_;
        while (!wordEndsAt(pos_)) {
            ++pos_;
        }
        const std::string_view word = text_.substr(start, pos_ - start);
        token_.text = word;
        // Operator words match without case and are tried before predicate names, so a predicate
        // called "or" can never be written.
        for (const auto& [name, kind] : {std::pair{"AND", Token::And}, std::pair{"OR", Token::Or},
                                         std::pair{"NOT", Token::Not}}) {
            if (sameWithoutCase(word, name)) {
                token_.kind = kind;
                return;
            }
        }
        const auto named =
            std::find_if(predicateNames_.begin(), predicateNames_.end(),
                         [word](std::string_view name) { return sameWithoutCase(word, name); });
        if (named != predicateNames_.end()) {
            QueryNode node = makeNode(QueryNode::Kind::Predicate, start);
            // The predicate is stored as its index in predicateNames, the order the caller gave.
            node.predicate = static_cast<std::size_t>(named - predicateNames_.begin());
            term(add(std::move(node)));
        } else if (const auto range = messageRange(word, start)) {
            term(*range);
        } else {
            term(textTerm(std::string(word), false));
        }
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
            // The matcher is built with case matched and thrown away; the stored node keeps only
            // the pattern, and its case rule is chosen when the query is evaluated.
            [[maybe_unused]] const TextMatcher compiled(SearchPattern{pattern, true, true});
        } catch (const InvalidPattern& fault) {
            // start is the slash, so start + 1 is the pattern's first character, to which the
            // matcher's offset within the pattern is added.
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
        // With a text of "Invalid regular expression: X at offset 3", this gives "invalid regular
        // expression (X)".
        return "invalid regular expression (" + std::string(text.substr(0, text.rfind(kAt))) + ")";
    }
    static std::size_t faultOffset(std::string_view text) {
        const auto at = text.rfind(kAt);
        // A text without the offset part gives offset 0.
        return at == std::string_view::npos ? 0
                                            : parseNumber(text.substr(at + kAt.size())).value_or(0);
    }
    static constexpr std::string_view kAt = " at offset ";

    // The text between the quote at pos_ and the next one not escaped by a backslash. In a
    // phrase "\"" and "\\" stand for the quote and the backslash; in an expression only "\/"
    // loses its backslash, so that the expression's own escapes stay as written.
    std::string readQuoted(char quote) {
        std::string text;
        // pos_ stands on the opening quote, which is skipped.
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != quote) {
            // Only the quote and the backslash are escapes; any other backslash is kept and its
            // next character is copied on the next pass. A backslash as the query's last character
            // is copied as it stands.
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
        // The text ran out before a closing quote; the fault is placed at the end of the query.
        if (pos_ == text_.size()) {
            throw InvalidQuery(std::string("'") + quote + "' expected", pos_);
        }
        ++pos_;
        return text;
    }

    // NAME:VALUE, or NAME:V1,V2,... for any of the values.
    std::size_t fieldTerm(std::size_t nameLength) {
        const std::size_t start = pos_;
        const std::string_view name = text_.substr(start, nameLength);
        const auto field = queryFieldNamed(name);
        if (!field) {
            throw InvalidQuery("unknown field '" + std::string(name) + "'", start,
                               "fields are " + queryFieldNames());
        }
        // fieldNameLength guaranteed a colon right after the name, so this steps past name and
        // colon.
        pos_ += nameLength + 1;
        std::vector<std::size_t> values;
        for (;;) {
            const std::size_t valueStart = pos_;
            const bool quoted = pos_ < text_.size() && text_[pos_] == '"';
            std::string value;
            if (quoted) {
                value = readQuoted('"');
            } else {
                // A comma ends a value only outside quotes; a quoted value may hold commas and
                // blanks.
                while (!wordEndsAt(pos_) && text_[pos_] != ',') {
                    ++pos_;
                }
                if (pos_ == valueStart) {
                    // "from:" with nothing after it and "from:a," with nothing after the comma are
                    // faults, reported at the point where the value should be.
                    throw InvalidQuery(values.empty()
                                           ? "value expected after '" + std::string(name) + ":'"
                                           : std::string("value expected after ','"),
                                       pos_);
                }
                value = text_.substr(valueStart, pos_ - valueStart);
            }
            // The first value's node takes the offset of the name, and later ones take their own,
            // so a fault in a later value points at that value.
            const std::size_t offset = values.empty() ? start : valueStart;
            values.push_back(fieldValue(*field, std::move(value), quoted, offset, valueStart));
            if (pos_ == text_.size() || text_[pos_] != ',') {
                // "from:a,b" becomes Field a OR Field b; a single value is its own node.
                return join(QueryNode::Kind::Or, std::move(values));
            }
            ++pos_;
        }
    }

    // One value of a field term whose node begins at offset and its value at valueOffset.
    std::size_t fieldValue(const QueryField& field, std::string value, bool quoted,
                           std::size_t offset, std::size_t valueOffset) {
        if (field.values == FieldValues::Time) {
            return timeTerm(field, value, offset, valueOffset);
        }
        if (field.values == FieldValues::Call || field.values == FieldValues::CallState ||
            field.values == FieldValues::CallCause || field.values == FieldValues::CallWaiting) {
            return callTerm(field, value, offset, valueOffset);
        }
        // A quoted value never compares: "<5" in quotes is text.
        const bool comparison = !quoted && (value.starts_with('<') || value.starts_with('>'));
        // A Number field reads an unquoted value as numbers, but a quoted one or one such as 5a
        // falls through to a text term on the same field.
        if (field.values == FieldValues::Number && !quoted &&
            (comparison || value.find("..") != std::string::npos ||
             std::all_of(value.begin(), value.end(), isDigit))) {
            const NumberBounds bounds = numberBounds(value, valueOffset);
            QueryNode node = makeNode(QueryNode::Kind::NumberRange, offset);
            node.fields = field.fields;
            node.first = bounds.first;
            node.last = bounds.last;
            return add(std::move(node));
        }
        // Reached only by text-valued fields, since Number fields took every unquoted comparison
        // above.
        if (comparison) {
            throw InvalidQuery(
                "'" + std::string(field.name) + "' holds text, which does not compare as a number",
                valueOffset);
        }
        QueryNode node = makeNode(QueryNode::Kind::Field, offset);
        node.fields = field.fields;
        // A trailing '*' turns the term into a prefix match and is dropped from the value;
        // "m3:SETUP*" matches text starting with SETUP.
        if (value.ends_with('*')) {
            node.prefix = true;
            value.pop_back();
        }
        // The value is folded here once, so that matching only folds the field's text.
        node.text = folded(value);
        return add(std::move(node));
    }

    std::size_t callTerm(const QueryField& field, std::string_view value, std::size_t offset,
                         std::size_t valueOffset) {
        QueryNode node = makeNode(QueryNode::Kind::Call, offset);
        node.values = field.values;
        NumberBounds bounds;
        switch (field.values) {
            case FieldValues::CallState: {
                const auto state = std::find_if(
                    kCallStateNames.begin(), kCallStateNames.end(),
                    [value](std::string_view name) { return sameWithoutCase(value, name); });
                if (state == kCallStateNames.end()) {
                    throw InvalidQuery("unknown call state '" + std::string(value) + "'",
                                       valueOffset, "states are " + callStateNames());
                }
                // The state is its index in kCallStateNames: "ringing" gives 2 as both bounds. "in
                // call" holds a blank, so it must be written quoted: call.state:"in call".
                bounds.first = bounds.last =
                    static_cast<std::uint64_t>(state - kCallStateNames.begin());
                break;
            }
            case FieldValues::CallWaiting: {
                constexpr std::uint64_t kMillisecondsPerSecond = 1000;
                // The seconds are capped at UINT64_MAX / 1000 so that the product below cannot
                // overflow; 30 gives 30000 in both bounds.
                const std::uint64_t seconds =
                    std::min(numberAt(value, valueOffset), UINT64_MAX / kMillisecondsPerSecond);
                bounds.first = bounds.last = seconds * kMillisecondsPerSecond;
                break;
            }
            default:
                // call and call.cause take a number or A..B; a comparison such as >5 fails with
                // "number expected".
                bounds = rangeBounds(value, valueOffset);
                break;
        }
        node.first = bounds.first;
        node.last = bounds.last;
        return add(std::move(node));
    }

    static std::string callStateNames() {
        std::string names;
        for (const std::string_view name : kCallStateNames) {
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        return names;
    }

    // A time or a range of times, placed on the log's time line when the query is evaluated.
    std::size_t timeTerm(const QueryField& field, std::string_view value, std::size_t offset,
                         std::size_t valueOffset) {
        QueryNode node = makeNode(QueryNode::Kind::TimeRange, offset);
        node.fields = field.fields;
        // Only the times as typed are kept here; they are placed on a log's line when evaluated.
        node.time = parseTimeRange(value, valueOffset);
        return add(std::move(node));
    }

    // The decimal number digits, which stand at offset in the query.
    static std::uint64_t numberAt(std::string_view digits, std::size_t offset) {
        const auto value = parseNumber(digits);
        if (!value) {
            throw InvalidQuery("number expected", offset);
        }
        return *value;
    }

    // The numbers a value such as 64, >64, >=64, <64, <=64, 64..127, 64.. or ..127 takes in,
    // read from text that stands at offset in the query.
    static NumberBounds numberBounds(std::string_view text, std::size_t offset) {
        // ">=" and "<=" are tried before ">" and "<", or ">=64" would read as ">" with "=64",
        // which is no number.
        for (const std::string_view op : {">=", "<=", ">", "<"}) {
            if (!text.starts_with(op)) {
                continue;
            }
            const std::uint64_t value = numberAt(text.substr(op.size()), offset + op.size());
            if (op == ">=") {
                return {value, UINT64_MAX};
            }
            if (op == "<=") {
                return {0, value};
            }
            // Beyond the ends of the numbers: a range that holds none.
            if (op == ">") {
                // >64 gives [65, max]; > max gives the empty range {1, 0}, since nothing lies
                // above it.
                return value == UINT64_MAX ? NumberBounds{1, 0} : NumberBounds{value + 1};
            }
            // <64 gives [0, 63]; <0 gives the empty range {1, 0}.
            return value == 0 ? NumberBounds{1, 0} : NumberBounds{0, value - 1};
        }
        return rangeBounds(text, offset);
    }

    // A..B, A.. or ..B, or a single number A.
    static NumberBounds rangeBounds(std::string_view text, std::size_t offset) {
        // Only the first ".." splits the text, so "1..2..3" leaves "2..3" as the upper bound,
        // which numberAt rejects.
        const auto dots = text.find("..");
        if (dots == std::string_view::npos) {
            const std::uint64_t value = numberAt(text, offset);
            return {value, value};
        }
        const std::string_view low = text.substr(0, dots);
        const std::string_view high = text.substr(dots + 2);
        // ".." alone names no number.
        if (low.empty() && high.empty()) {
            throw InvalidQuery("number expected", offset);
        }
        NumberBounds bounds;
        if (!low.empty()) {
            bounds.first = numberAt(low, offset);
        }
        if (!high.empty()) {
            bounds.last = numberAt(high, offset + dots + 2);
        }
        // "9..3" is a fault, not an empty range; 64.. and ..127 keep their open end from the
        // defaults.
        if (bounds.last < bounds.first) {
            throw InvalidQuery("range ends before it starts", offset);
        }
        return bounds;
    }

    // #A, #A..B, #A.. or #..B; a word of '#' and anything but digits and dots is text.
    std::optional<std::size_t> messageRange(std::string_view word, std::size_t start) {
        // "#", "#ab" and "#12x" are plain text. "#.." and "#1..x.." pass this test but fail in
        // rangeBounds, so they are faults rather than text.
        if (word.size() < 2 || word[0] != '#' ||
            !std::all_of(word.begin() + 1, word.end(),
                         [](char c) { return isDigit(c) || c == '.'; })) {
            return std::nullopt;
        }
        // The bounds are read from after the '#', so offsets in their faults count from there:
        // "#12..20" gives [12, 20].
        const NumberBounds bounds = rangeBounds(word.substr(1), start + 1);
        QueryNode node = makeNode(QueryNode::Kind::MessageRange, start);
        node.first = bounds.first;
        node.last = bounds.last;
        return add(std::move(node));
    }

    std::string_view text_;
    const std::vector<std::string_view>& predicateNames_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    Token token_;
    Token previous_;
    Query query_;
};

}  // namespace

// Call terms count as text terms because they are answered from a message's bytes through
// CallMembership, which the summary line alone cannot answer.
bool Query::hasTextTerm() const {
    return std::any_of(nodes.begin(), nodes.end(), [](const QueryNode& node) {
        return node.kind == QueryNode::Kind::Text || node.kind == QueryNode::Kind::Call;
    });
}

// The parser lives only for this call; its token views and its reference to predicateNames do not
// outlive it.
Query parseQuery(std::string_view text, const std::vector<std::string_view>& predicateNames) {
    return Parser(text, predicateNames).parse();
}

}  // namespace veltrace
