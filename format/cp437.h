#pragma once
// Code page 437 at the terminal boundary: the glyph each screen byte is drawn
// as (bytes 1-31 and 127 included, byte 0 as a blank), already encoded as
// UTF-8, and the way back from a typed Unicode character to its byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace format {

// The Unicode code point byte is displayed as.
char32_t Cp437Glyph(std::uint8_t byte);

// The same glyph as UTF-8, ready to write.
std::string_view Cp437Utf8(std::uint8_t byte);

// The CP437 byte of a typed character, or nothing when the code page has
// no such character. Only printable characters map: the glyphs of the
// control bytes (1-31, 127) are display forms, not keys.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint);

// The byte a BBS terminal is sent for a screen byte: the byte itself, except
// for 0-31 and 127, which such a terminal acts on as controls; those go out
// as the nearest printable CP437 glyph (or a blank).
std::uint8_t Cp437SafeByte(std::uint8_t byte);

// Appends the UTF-8 encoding of a code point.
void AppendUtf8(char32_t codePoint, std::string& out);

}  // namespace format
