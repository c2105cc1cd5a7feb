#include "tui/string_helpers.h"

#include <gtest/gtest.h>

namespace {

TEST(RepeatChar, CountsFromNothingToTheFullLength) {
    EXPECT_EQ(tui::RepeatChar(0, 196), "");
    EXPECT_EQ(tui::RepeatChar(3, 196), "\xC4\xC4\xC4");
    EXPECT_EQ(tui::RepeatChar(255, 'x'), std::string(255, 'x'));
    // Only the low 8 bits of the count are taken.
    EXPECT_EQ(tui::RepeatChar(256, 'x'), "");
    EXPECT_EQ(tui::RepeatChar(258, 'x'), "xx");
}

TEST(NumberText, SingleDigitsGetALeadingZero) {
    const struct {
        int number;
        const char* text;
    } cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {100, "100"}, {65535, "65535"}};
    for (const auto& c : cases) EXPECT_EQ(tui::NumberText(c.number), c.text) << c.number;
}

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
    const std::string text("abz AZ 09 {}`@ \x81\xA4\xFF");
    EXPECT_EQ(tui::UpperCase(text), "ABZ AZ 09 {}`@ \x81\xA4\xFF");
    EXPECT_EQ(tui::UpperCase(""), "");
}

}  // namespace
