#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace veltrace {

// A failure that ends the running command and is shown to the user with its text.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces the first "%s" of format with value.
std::string formatText(std::string_view format, std::string_view value);

std::string fileOpenErrorText(std::string_view path);

// A file that cannot be opened or read. Its text is the file-open error naming the path; the
// reason is the system's own ("No such file or directory"), for a report in English.
class FileOpenError : public Error {
public:
    FileOpenError(std::string_view path, std::string reason)
        : Error(fileOpenErrorText(path)), path_(path), reason_(std::move(reason)) {}
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string path_;
    std::string reason_;
};

// A failure of the file at path as the system reported it through errorNumber.
FileOpenError fileOpenError(std::string_view path, int errorNumber);
std::string fileCreateErrorText(std::string_view path);
std::string listIndexErrorText(std::int64_t index);

// The text of an error report: a "." is added when the last character sorts after ".".
std::string reportText(std::string_view errorText);

}  // namespace veltrace
