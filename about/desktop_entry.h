#pragma once

#include <string>
#include <string_view>

namespace veltrace {

// The mail handler's command template from the text of its desktop file: the Exec value of the
// [Desktop Entry] group with its string escapes undone, "%u" or "%U" (where the link goes)
// written as "%1" and "%%" as "%". The other field codes are dropped: they stand for files,
// icons or names that a mail link never has. Empty when the group or the key is missing.
std::string mailCommandTemplate(std::string_view desktopFileText);

}  // namespace veltrace
