#include "tools/cp437_text.h"

#include <array>
#include <cstdint>

#include "format/cp437.h"

namespace tools {

namespace {

// Characters people type for a CP437 glyph that the code page lists under
// a look-alike (Greek beta and mu, the ohm sign), and the house glyph, which
// byte 0x7F shows and which a dump writes.
struct Alias {
    char32_t codePoint;
    std::uint8_t byte;
};
constexpr std::array<Alias, 4> Aliases{{{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x2302, 0x7F}}};

int ByteFor(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (const auto byte = platform::terminal::Cp437FromUnicode(cp)) return *byte;
    for (const Alias& alias : Aliases)
        if (alias.codePoint == cp) return alias.byte;
    return -1;
}

// Decodes one UTF-8 sequence at text[i]; -1 when it is malformed (overlong
// forms, surrogates and values past U+10FFFF included).
long DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07u;
    } else {
        return -1;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) return -1;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3Fu);
    }
    constexpr std::array<char32_t, 4> smallest{0, 0x80, 0x800, 0x10000};
    if (cp < smallest[static_cast<std::size_t>(extra)] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += static_cast<std::size_t>(extra) + 1;
    return static_cast<long>(cp);
}

std::string HexCodePoint(char32_t cp) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) hex += digits[(cp >> shift) & 0xF];
    return "U+" + hex;
}

}  // namespace

std::string EncodeUtf8(char32_t cp) {
    std::string out;
    platform::terminal::AppendUtf8(cp, out);
    return out;
}

Cp437Conversion Utf8ToCp437(std::string_view utf8) {
    Cp437Conversion result;
    std::size_t i = 0;
    std::size_t position = 0;
    while (i < utf8.size()) {
        ++position;
        const long cp = DecodeUtf8(utf8, i);
        if (cp < 0) {
            result = {false, {}, "the text is not valid UTF-8", position};
            return result;
        }
        const int byte = ByteFor(static_cast<char32_t>(cp));
        if (byte < 0) {
            // A C1 control is named by its number alone: on a terminal it would act, not show.
            const bool control = cp >= 0x80 && cp < 0xA0;
            result = {false, {},
                      "character " + HexCodePoint(static_cast<char32_t>(cp)) +
                          (control ? std::string() : " (" + EncodeUtf8(static_cast<char32_t>(cp)) + ")") +
                          " has no place in code page 437",
                      position};
            return result;
        }
        result.text += static_cast<char>(byte);
    }
    return result;
}

std::string Utf8ToCp437Lenient(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const long cp = DecodeUtf8(text, i);
        if (cp < 0) return std::string(text);
        const int byte = ByteFor(static_cast<char32_t>(cp));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

std::string Cp437ToUtf8(std::string_view cp437, bool glyphs) {
    std::string out;
    out.reserve(cp437.size());
    for (char c : cp437) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20 && !glyphs)
            out += c;
        else
            out += platform::terminal::Cp437Utf8(byte);
    }
    return out;
}

}  // namespace tools
