#include "tui/colour_markup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/video_memory.h"
#include "tests/support/screen_text.h"

namespace {

using platform::CellAttr;
using platform::CellChar;
using testing_support::Shown;

TEST(MarkupAttribute, ReadsTheNumberAsAnIntegerAndKeepsItsLow8Bits) {
    const struct {
        const char* number;
        int attribute;
    } cases[] = {
        {"30", 30},         {"286", 30},        {"$1E", 30},         {"$1e", 30},
        {"+30", 30},        {"  30", 30},       {"-1", 255},         {"-$1", 255},
        {"0", 0},           {"255", 255},       {"2147483647", 255}, {"-2147483648", 0},
        {"$7FFFFFFF", 255}, {"-2147483647", 1},
        // Everything below is not an integer and gives 0.
        {"", 0},            {" ", 0},           {"+", 0},            {"-", 0},
        {"$", 0},           {"3O", 0},          {"30 ", 0},          {"1E", 0},
        {"$1G", 0},         {"+-1", 0},         {"$-1", 0},          {"2147483648", 0},
        {"-2147483649", 0}, {"$80000000", 0},   {"3 0", 0},          {"\t30", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tui::MarkupAttribute(c.number), c.attribute) << '"' << c.number << '"';
}

TEST(WriteMarkup, WritesEachPieceInItsOwnAttribute) {
    platform::HeadlessBackend pc;
    const std::string markup = "75|<#78|  F1  #75|>#79| This Help!#";
    tui::WriteMarkup(3, 2, markup, false);

    EXPECT_EQ(Shown(3, 2, 19), "<  F1  > This Help!");
    EXPECT_EQ(CellAttr(3, 2), 75);
    for (int c = 4; c <= 9; ++c) EXPECT_EQ(CellAttr(c, 2), 78) << c;
    EXPECT_EQ(CellAttr(10, 2), 75);
    for (int c = 11; c <= 21; ++c) EXPECT_EQ(CellAttr(c, 2), 79) << c;
    EXPECT_EQ(CellChar(22, 2), ' ');
    EXPECT_EQ(CellAttr(22, 2), 7);
    EXPECT_EQ(platform::CurrentAttribute, 79);
    EXPECT_EQ(platform::CursorColumn(), 22);
    EXPECT_EQ(platform::CursorRow(), 2);
    EXPECT_EQ(markup, "75|<#78|  F1  #75|>#79| This Help!#");
}

TEST(WriteMarkup, ABarInsideTheTextIsShownAndTrailingTextIsDropped) {
    platform::HeadlessBackend pc;
    tui::WriteMarkup(1, 1, "30|a|b#31|c#tail", false);
    EXPECT_EQ(Shown(1, 1, 5), "a|bc ");
    EXPECT_EQ(CellAttr(2, 1), 30);
    EXPECT_EQ(CellAttr(4, 1), 31);
    EXPECT_EQ(platform::CursorColumn(), 5);

    // A "|" after the last "#" still sets the attribute from what precedes it.
    tui::WriteMarkup(1, 2, "30|x#12|never shown", true);
    EXPECT_EQ(Shown(1, 2, 3), "x  ");
    EXPECT_EQ(platform::CurrentAttribute, 12);
    EXPECT_EQ(CellAttr(2, 2), 12);
    EXPECT_EQ(CellAttr(80, 2), 12);
}

TEST(WriteMarkup, AMissingHashRereadsTheRestAsTheNextNumber) {
    const struct {
        const char* markup;
        int attribute;
    } cases[] = {
        {"30|31|x", 31},  // "31" becomes the second number; "x" is left over
        {"30|a|b", 0},    // "a" is the second number, and not a valid one
        {"30|$1F|", 31},
    };
    for (const auto& c : cases) {
        platform::HeadlessBackend pc;
        tui::WriteMarkup(1, 1, c.markup, false);
        EXPECT_EQ(platform::CurrentAttribute, c.attribute) << c.markup;
        EXPECT_EQ(CellChar(1, 1), ' ') << c.markup;
        EXPECT_EQ(platform::CursorColumn(), 1) << c.markup;
    }
}

TEST(WriteMarkup, ABadNumberWritesItsTextInBlackOnBlack) {
    platform::HeadlessBackend pc;
    tui::WriteMarkup(1, 1, "3x|ab#1E|cd# 30|ef#", false);
    EXPECT_EQ(Shown(1, 1, 6), "abcdef");
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(CellAttr(c, 1), 0) << c;
    EXPECT_EQ(CellAttr(5, 1), 30);
}

TEST(WriteMarkup, ClearToEndUsesTheLastAttributeOrThePriorOne) {
    const struct {
        const char* markup;
        int attribute;  // of the cleared cells
        int column;     // where the clearing starts
    } cases[] = {
        {"", 0x5A, 10},            // nothing read: the attribute from before
        {"no bar here#", 0x5A, 10},
        {"30|ab", 30, 10},         // a number and text without "#": nothing written
        {"30|ab#", 30, 12},
    };
    for (const auto& c : cases) {
        platform::HeadlessBackend pc;
        for (int col = 1; col <= 80; ++col) platform::PutCell(col, 4, 'z', 0x11);
        platform::CurrentAttribute = 0x5A;
        tui::WriteMarkup(10, 4, c.markup, true);
        EXPECT_EQ(platform::CurrentAttribute, c.attribute) << c.markup;
        EXPECT_EQ(CellChar(9, 4), 'z') << c.markup;
        EXPECT_EQ(CellAttr(9, 4), 0x11) << c.markup;
        for (int col = c.column; col <= 80; ++col) {
            EXPECT_EQ(CellChar(col, 4), ' ') << c.markup << " col " << col;
            EXPECT_EQ(CellAttr(col, 4), c.attribute) << c.markup << " col " << col;
        }
        EXPECT_EQ(platform::CursorColumn(), c.column) << c.markup;
        EXPECT_EQ(CellChar(1, 5), ' ') << c.markup;  // the next row is untouched
    }
}

TEST(WriteMarkup, AZeroColumnOrRowStartsAtTheCursor) {
    for (const auto& [col, row] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        platform::HeadlessBackend pc;
        platform::MoveCursor(20, 10);
        tui::WriteMarkup(col, row, "14|hi#", false);
        EXPECT_EQ(Shown(20, 10, 2), "hi") << col << ',' << row;
        EXPECT_EQ(CellAttr(21, 10), 14);
        EXPECT_EQ(CellChar(5, 5), ' ');
    }
}

TEST(WriteMarkup, PositionsAreRelativeToTheViewport) {
    platform::HeadlessBackend pc;
    platform::SetViewport(11, 6, 40, 12);
    tui::WriteMarkup(2, 3, "112|\xFE#", true);
    EXPECT_EQ(CellChar(12, 8), 0xFE);
    EXPECT_EQ(CellAttr(12, 8), 112);
    EXPECT_EQ(CellAttr(40, 8), 112);
    EXPECT_EQ(CellAttr(41, 8), 7);
}

}  // namespace
