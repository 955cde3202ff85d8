#include "common/search_text.h"

#include <cstdint>

#include "common/error.h"

namespace veltrace {

namespace {

// The length of the UTF-8 sequence that starts with lead, or 0 when lead starts none.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The code point of the well-formed sequence at the start of text, or nullopt: a sequence cut
// short, a continuation byte out of place, an overlong form, a surrogate or a code point beyond
// U+10FFFF makes the whole text no UTF-8.
std::optional<std::uint32_t> decodeOne(std::string_view text, std::size_t length) {
    if (length == 0 || text.size() < length) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (length == 1) {
        return lead;
    }
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (byte & 0x3F);
    }
    constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return std::nullopt;
    }
    return code;
}

}  // namespace

std::string unsearchableCharacterText(std::string_view text, std::string_view character) {
    return "\"" + std::string(text) + "\" cannot be searched for: the character \"" +
           std::string(character) +
           "\" does not occur in K1205 logs, which hold Latin-1 text only.";
}

std::optional<std::string> utf8SearchTextToLatin1(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    std::optional<std::string_view> beyondLatin1;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
        const auto code = decodeOne(text.substr(at), length);
        if (!code) {
            return std::nullopt;
        }
        if (*code > 0xFF && !beyondLatin1) {
            beyondLatin1 = text.substr(at, length);
        }
        bytes += static_cast<char>(*code & 0xFF);
        at += length;
    }
    // Only text that is UTF-8 throughout is refused: other text is taken as the bytes it is.
    if (beyondLatin1) {
        throw Error(unsearchableCharacterText(text, *beyondLatin1));
    }
    return bytes;
}

}  // namespace veltrace
