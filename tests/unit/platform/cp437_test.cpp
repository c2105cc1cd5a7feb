#include "format/cp437.h"

#include <gtest/gtest.h>

namespace {

using format::Cp437FromUnicode;
using format::Cp437Glyph;
using format::Cp437SafeByte;
using format::Cp437Utf8;

TEST(Cp437, GlyphsOfControlAndGraphicBytes) {
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
        const char* utf8;
    };
    const Case cases[] = {
        {0x00, 0x0020, " "},
        {0x01, 0x263A, "\xE2\x98\xBA"},
        {0x10, 0x25BA, "\xE2\x96\xBA"},  // the pick list's markers
        {0x11, 0x25C4, "\xE2\x97\x84"},
        {0x1B, 0x2190, "\xE2\x86\x90"},  // ESC is an arrow, never an escape
        {0x41, 0x0041, "A"},
        {0x7F, 0x2302, "\xE2\x8C\x82"},
        {0x80, 0x00C7, "\xC3\x87"},
        {0xB0, 0x2591, "\xE2\x96\x91"},
        {0xCD, 0x2550, "\xE2\x95\x90"},
        {0xFE, 0x25A0, "\xE2\x96\xA0"},
        {0xFF, 0x00A0, "\xC2\xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << int(c.byte);
        EXPECT_EQ(Cp437Utf8(c.byte), c.utf8) << int(c.byte);
    }
}

TEST(Cp437, NoByteReachesTheTerminalAsAControlCharacter) {
    for (int b = 0; b < 256; ++b) {
        const auto text = Cp437Utf8(static_cast<std::uint8_t>(b));
        ASSERT_FALSE(text.empty()) << b;
        for (unsigned char c : text) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << b;
    }
}

TEST(Cp437, BbsTerminalGetsPrintableBytesOnly) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const std::uint8_t sent = Cp437SafeByte(byte);
        if (b >= 0x20 && b != 0x7F) EXPECT_EQ(sent, byte) << b;
        else EXPECT_TRUE(sent >= 0x20 && sent != 0x7F) << b;
    }
    const std::pair<std::uint8_t, std::uint8_t> lookAlikes[] = {
        {0x00, ' '}, {0x07, 0xF9}, {0x10, '>'}, {0x11, '<'}, {0x18, '^'},
        {0x19, 'v'}, {0x1A, '>'}, {0x1B, '<'},  {0x1C, 0xC0}, {0xFE, 0xFE},
    };
    for (const auto& [byte, sent] : lookAlikes) EXPECT_EQ(Cp437SafeByte(byte), sent) << int(byte);
}

TEST(Cp437, ReverseMapRoundTripsPrintableBytes) {
    for (int b = 0x20; b < 256; ++b) {
        if (b == 0x7F) continue;
        const auto back = Cp437FromUnicode(Cp437Glyph(static_cast<std::uint8_t>(b)));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, b);
    }
    EXPECT_FALSE(Cp437FromUnicode(0x20AC).has_value());  // euro sign
    EXPECT_FALSE(Cp437FromUnicode(0x263A).has_value());  // a control byte's glyph
    EXPECT_FALSE(Cp437FromUnicode(0x0007).has_value());
}

}  // namespace
