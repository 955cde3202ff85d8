#pragma once

#include <string>
#include <string_view>

namespace veltrace {

// Appends bytes, each taken as a Latin-1 character, to text as UTF-8.
inline void appendLatin1AsUtf8(std::string& text, std::string_view bytes) {
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
}

}  // namespace veltrace
