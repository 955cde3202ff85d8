#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrace {

// A failure that ends the running command and is shown to the user with its text.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the first "%s" of format with value.
std::string formatText(std::string_view format, std::string_view value);

std::string fileOpenErrorText(std::string_view path);
std::string fileCreateErrorText(std::string_view path);
std::string listIndexErrorText(std::int64_t index);

// The text of an error report: a "." is added when the last character sorts after ".".
std::string reportText(std::string_view errorText);

}  // namespace veltrace
