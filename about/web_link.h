#pragma once

#include <string_view>

namespace veltrace {

// Writes a page that forwards to updatePageAddress into the private temporary folder, as
// "hobrin.htm", replacing an older one, and opens it with the desktop's browser. The busy
// cursor stays up for a second more, while the browser is still starting. Fails, opening
// nothing, when the folder or the page cannot be made.
void openUpdatePage(std::string_view updatePageAddress);

}  // namespace veltrace
