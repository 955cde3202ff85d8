#include "statistics/query_term.h"

namespace veltrace {

std::string fieldTerm(RowField field, std::string_view value) {
    std::string term(rowField(field).name);
    term += ':';
    // A comma would part a list of values, && and || end the word, and < or > compare.
    if (!value.empty() && value.find_first_of(" \t()\"\\,&|") == std::string_view::npos &&
        value.front() != '<' && value.front() != '>') {
        return term.append(value);
    }
    return term += phraseTerm(value);
}

std::string phraseTerm(std::string_view text) {
    std::string phrase = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            phrase += '\\';
        }
        phrase += c;
    }
    return phrase += '"';
}

}  // namespace veltrace
