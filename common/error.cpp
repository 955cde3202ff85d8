/*
 * Builds the texts of error messages, which are in German; a file-open error carries the system's
 * strerror reason separately.
 */
#include "common/error.h"

#include <cstring>

namespace veltrace {

// Only the first "%s" is replaced; a format without one is returned unchanged.
std::string formatText(std::string_view format, std::string_view value) {
    std::string text(format);
    if (const auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, value);
    }
    return text;
}

std::string fileOpenErrorText(std::string_view path) {
    return formatText("Datei %s kann nicht geöffnet werden", path);
}

FileOpenError fileOpenError(std::string_view path, int errorNumber) {
    return FileOpenError(path, std::strerror(errorNumber));
}

std::string fileCreateErrorText(std::string_view path) {
    return formatText("Datei %s kann nicht erstellt werden", path);
}

std::string listIndexErrorText(std::int64_t index) {
    return "Der Index der Liste überschreitet das Maximum (" + std::to_string(index) + ")";
}

std::string reportText(std::string_view errorText) {
    std::string text(errorText);
    // "fehlgeschlagen" gets a ".", while text ending in ")" (0x29) or "!" does not. The unsigned
    // cast makes bytes above 0x7F count as sorting after ".".
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
        text += '.';
    }
    return text;
}

}  // namespace veltrace
