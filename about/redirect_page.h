#pragma once

#include <string_view>

#include "common/line_list.h"

namespace veltrace {

// The small page that the web link hands to the browser: it sends the browser on to
// updatePageAddress at once.
LineList redirectPageLines(std::string_view updatePageAddress);

}  // namespace veltrace
