#include "tui/fatal_error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"
#include "tui/cursor_state.h"

namespace {

using platform::CellAttr;
using platform::CellChar;

std::string Row(int row, int from, int count) {
    std::string text;
    for (int c = from; c < from + count; ++c) text += static_cast<char>(CellChar(c, row));
    return text;
}

void ExpectRule(int row) {
    for (int c = 1; c <= 79; ++c) {
        EXPECT_EQ(CellChar(c, row), 0xC4) << "row " << row << " col " << c;
        EXPECT_EQ(CellAttr(c, row), 11) << "row " << row << " col " << c;
    }
    EXPECT_EQ(CellChar(80, row), ' ') << "row " << row;
}

void ExpectBullet(int row, std::uint8_t attribute) {
    EXPECT_EQ(Row(row, 1, 3), " \xFE ") << "row " << row;
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(CellAttr(c, row), attribute) << "row " << row;
}

void FillWithJunk() {
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) platform::PutCell(c, r, 'j', 0x4E);
}

TEST(FatalError, DrawsFiveLinesBetweenRulesOnAClearedScreen) {
    platform::HeadlessBackend pc;
    FillWithJunk();
    platform::MoveCursor(30, 12);
    tui::HideCursor();

    tui::FatalError("Error: Input File not found ...", "TALQUIRE", "A notice", "5.c.03");

    ExpectRule(1);
    ExpectBullet(2, 12);
    EXPECT_EQ(Row(2, 4, 17), "TALQUIRE, v5.c.03");
    for (int c = 4; c <= 20; ++c) EXPECT_EQ(CellAttr(c, 2), 7);
    ExpectBullet(3, 15);
    EXPECT_EQ(Row(3, 4, 8), "A notice");
    EXPECT_EQ(CellAttr(11, 3), 7);
    ExpectBullet(4, 9);
    EXPECT_EQ(Row(4, 4, 31), "Error: Input File not found ...");
    EXPECT_EQ(CellAttr(4, 4), 15);
    EXPECT_EQ(CellAttr(34, 4), 15);
    ExpectRule(5);

    // Everything else is cleared in black on black.
    EXPECT_EQ(CellChar(21, 2), ' ');
    EXPECT_EQ(CellAttr(21, 2), 0);
    for (int r = 6; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(CellAttr(c, r), 0) << c << ',' << r;

    EXPECT_EQ(platform::CursorColumn(), 1);
    EXPECT_EQ(platform::CursorRow(), 6);
    EXPECT_EQ(platform::CurrentAttribute, 11);
    EXPECT_FALSE(platform::CursorVisible());
}

TEST(FatalError, AnEmptyNoticeLeavesTheBulletAlone) {
    platform::HeadlessBackend pc;
    tui::ShowCursor();
    tui::FatalError("m", "P", "", "1");
    ExpectBullet(3, 15);
    EXPECT_EQ(CellChar(4, 3), ' ');
    EXPECT_EQ(CellAttr(4, 3), 0);
    EXPECT_TRUE(platform::CursorVisible());
}

TEST(FatalError, ALongMessageWrapsAndMovesTheClosingRuleDown) {
    platform::HeadlessBackend pc;
    const std::string message(78, 'x');  // one more than fits after the bullet
    tui::FatalError(message, "TALQUIRE", "n", "5.c.03");

    EXPECT_EQ(Row(4, 4, 77), std::string(77, 'x'));
    EXPECT_EQ(CellChar(1, 5), 'x');
    EXPECT_EQ(CellAttr(1, 5), 15);
    EXPECT_EQ(CellChar(2, 5), ' ');
    ExpectRule(6);
    EXPECT_EQ(platform::CursorRow(), 7);
    EXPECT_EQ(platform::CursorColumn(), 1);
}

}  // namespace
