#include "tools/cp437_text.h"

#include <array>
#include <cstdint>

namespace tools {

namespace {

// The glyphs of bytes 0x80-0xFF.
constexpr std::array<char16_t, 128> HighGlyphs{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The pictures a PC screen shows for bytes 0x00-0x1F (0x00 shows blank).
constexpr std::array<char16_t, 32> LowGlyphs{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

constexpr char16_t HouseGlyph = 0x2302;  // byte 0x7F

// Characters people type for a CP437 glyph that the table lists under a
// look-alike: Greek beta and mu, the ohm sign.
struct Alias {
    char32_t codePoint;
    std::uint8_t byte;
};
constexpr std::array<Alias, 3> Aliases{{{0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}}};

int ByteFor(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp == HouseGlyph) return 0x7F;
    for (std::size_t i = 0; i < HighGlyphs.size(); ++i)
        if (HighGlyphs[i] == cp) return static_cast<int>(0x80 + i);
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
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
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
            result = {false, {},
                      "character " + HexCodePoint(static_cast<char32_t>(cp)) + " (" +
                          EncodeUtf8(static_cast<char32_t>(cp)) + ") has no place in code page 437",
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
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20)
            out += glyphs ? EncodeUtf8(LowGlyphs[byte]) : std::string(1, c);
        else if (byte < 0x7F)
            out += c;
        else if (byte == 0x7F)
            out += EncodeUtf8(HouseGlyph);
        else
            out += EncodeUtf8(HighGlyphs[byte - 0x80]);
    }
    return out;
}

char Cp437Fold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte + 32);
    // Accented capitals and their small letters, as the DOS upper-case table pairs them.
    static constexpr std::array<std::array<unsigned char, 2>, 8> pairs{{
        {0x80, 0x87}, {0x9A, 0x81}, {0x90, 0x82}, {0x8E, 0x84},
        {0x8F, 0x86}, {0x92, 0x91}, {0x99, 0x94}, {0xA5, 0xA4},
    }};
    for (const auto& pair : pairs)
        if (pair[0] == byte) return static_cast<char>(pair[1]);
    return c;
}

}  // namespace tools
