#pragma once

#include <string>
#include <string_view>

namespace veltrace {

// The user's private folder for temporary files, "<system temp>/veltrace-<uid>/" (the system
// temp is $TMPDIR, or /tmp), created with mode 0700. An existing one is used only when it is a
// real folder owned by the user that nobody else may write to: fixed file names in a shared
// folder would let another user plant a link. Fails with errorFormat, the folder in place of
// its "%s".
std::string getTempDir(std::string_view errorFormat);

}  // namespace veltrace
