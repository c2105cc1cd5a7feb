#include "format/cp437.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace format {
namespace {

// Glyphs of the bytes that are not ASCII, 16 to a row as the code page
// chart prints them. 00h is drawn as a blank.
constexpr char32_t LowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t DeleteGlyph = 0x2302;  // 7Fh
constexpr char32_t HighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// What a BBS terminal is sent in place of the control bytes' glyphs: a
// printable look-alike from the same code page, by glyph shape.
constexpr std::uint8_t SafeLowBytes[32] = {
    ' ',  'o',  'O',  '*',  '*',  '*',  '*',  0xF9,  // 00 blank, faces, suits, bullet
    0xDB, 'o',  0xDB, 'o',  '+',  '*',  '*',  '*',   // 08 inverse bullet, circles, signs, notes, sun
    '>',  '<',  '|',  '!',  'P',  'S',  0xDC, '|',   // 10 pointers, up-down arrow, !!, pilcrow, section, bar
    '^',  'v',  '>',  '<',  0xC0, '-',  '^',  'v',   // 18 arrows, right angle, left-right arrow, triangles
};
constexpr std::uint8_t SafeDeleteByte = '^';  // the house

constexpr char32_t GlyphOf(std::uint8_t byte) {
    if (byte < 0x20) return LowGlyphs[byte];
    if (byte < 0x7F) return byte;
    if (byte == 0x7F) return DeleteGlyph;
    return HighGlyphs[byte - 0x80];
}

// Every byte's glyph as UTF-8, and (code point, byte) for the printable
// bytes sorted by code point: both built where the program is compiled.
struct Utf8Glyph {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
};

constexpr Utf8Glyph EncodeUtf8(char32_t cp) {
    Utf8Glyph g;
    auto put = [&](unsigned byte) { g.bytes[g.size++] = static_cast<char>(byte); };
    if (cp < 0x80) {
        put(cp);
    } else if (cp < 0x800) {
        put(0xC0 | (cp >> 6));
        put(0x80 | (cp & 0x3F));
    } else {
        put(0xE0 | (cp >> 12));
        put(0x80 | ((cp >> 6) & 0x3F));
        put(0x80 | (cp & 0x3F));
    }
    return g;
}

constexpr auto Utf8Glyphs = [] {
    std::array<Utf8Glyph, 256> glyphs{};
    for (int b = 0; b < 256; ++b) glyphs[b] = EncodeUtf8(GlyphOf(static_cast<std::uint8_t>(b)));
    return glyphs;
}();

constexpr auto Reverse = [] {
    std::array<std::pair<char32_t, std::uint8_t>, 95 + 128> reverse{};
    std::size_t n = 0;
    for (int b = 0x20; b < 0x7F; ++b) reverse[n++] = {static_cast<char32_t>(b), static_cast<std::uint8_t>(b)};
    for (int b = 0x80; b < 0x100; ++b) reverse[n++] = {HighGlyphs[b - 0x80], static_cast<std::uint8_t>(b)};
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}();

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) { return GlyphOf(byte); }

std::string_view Cp437Utf8(std::uint8_t byte) { return {Utf8Glyphs[byte].bytes.data(), Utf8Glyphs[byte].size}; }

std::uint8_t Cp437SafeByte(std::uint8_t byte) {
    if (byte < 0x20) return SafeLowBytes[byte];
    if (byte == 0x7F) return SafeDeleteByte;
    return byte;
}

std::optional<std::uint8_t> Cp437FromUnicode(char32_t codePoint) {
    auto it = std::lower_bound(Reverse.begin(), Reverse.end(), std::pair<char32_t, std::uint8_t>{codePoint, 0});
    if (it == Reverse.end() || it->first != codePoint) return std::nullopt;
    return it->second;
}

void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace format
