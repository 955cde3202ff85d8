/*
 * Builds an HTML page whose refresh tag, with zero delay, forwards to the given address, inserted
 * as it is given.
 */
#include "about/redirect_page.h"

#include <string>

namespace veltrace {

LineList redirectPageLines(std::string_view updatePageAddress) {
    return {
        "<HTML>",
        "",
        "<HEAD><TITLE>Quen</TITLE>",
        " <META HTTP-EQUIV=\"Refresh\" CONTENT=\"0; URL=" + std::string(updatePageAddress) + "\">",
        "</HEAD><BODY bgcolor=000000 > </BODY></HTML>",
    };
}

}  // namespace veltrace
