#include "statistics/query_term.h"

namespace veltrace {

std::string fieldTerm(RowField field, std::string_view value) {
    std::string term(rowField(field).name);
    term += ':';
    if (!value.empty() && value.find_first_of(" \t()\"\\") == std::string_view::npos) {
        return term.append(value);
    }
    term += '"';
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            term += '\\';
        }
        term += c;
    }
    return term += '"';
}

}  // namespace veltrace
