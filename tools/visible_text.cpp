#include "tools/visible_text.h"

#include <cstdint>

namespace tools {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";

std::string ByteEscape(std::uint8_t byte) { return {'\\', 'x', HexDigits[byte >> 4], HexDigits[byte & 0xF]}; }

// The length of the well-formed UTF-8 character at text[i], or 0.
std::size_t CharacterLength(std::string_view text, std::size_t i, char32_t& codePoint) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<std::uint8_t>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string VisibleText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        const std::size_t length = CharacterLength(text, i, cp);
        if (length == 0) {
            out += ByteEscape(static_cast<std::uint8_t>(text[i++]));
        } else if (cp < 0x20 || cp == 0x7F) {
            out += ByteEscape(static_cast<std::uint8_t>(cp));
            ++i;
        } else if (cp >= 0x80 && cp < 0xA0) {
            out += std::string{'\\', 'u', '0', '0', HexDigits[cp >> 4], HexDigits[cp & 0xF]};
            i += length;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

}  // namespace tools
