#include "app/usage_screen.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"
#include "viewer_fixture.h"

namespace app {
namespace {

using testing::RowText;

class UsageScreenTest : public testing::ViewerTest {};

// A run of text on a row in one attribute.
struct Piece {
    int row;
    int column;
    std::string text;
    std::uint8_t attribute;
};

TEST_F(UsageScreenTest, DrawsItsRowsInTheirColoursAndLeavesTheCursorOnRow11) {
    const testing::ProgramEnd end = testing::RunProgram({"-?"});
    ASSERT_TRUE(end.terminated);
    EXPECT_EQ(end.exitCode, 0);

    const std::string rule(80, '\xCD');
    const Piece pieces[] = {
        {1, 1, rule, 11},
        {2, 1, "Usage:", 15},
        {4, 1, "TALQUIRE ", 14},
        {4, 10, "-S[WA|SA|NT|TAS|NSW|VIC|QLD|ACT]", 12},
        {6, 1, "eg, TALQUIRE -SNSW", 10},
        {8, 1, "defaults to New South Wales on the main Menu.", 15},
        {9, 1, rule, 11},
    };
    std::string expectedRows[26];
    for (int row = 1; row <= 25; ++row) expectedRows[row] = std::string(80, ' ');
    for (const Piece& piece : pieces) {
        expectedRows[piece.row].replace(static_cast<std::size_t>(piece.column - 1), piece.text.size(), piece.text);
        for (std::size_t i = 0; i < piece.text.size(); ++i)
            EXPECT_EQ(platform::CellAttr(piece.column + static_cast<int>(i), piece.row), piece.attribute)
                << "row " << piece.row << " column " << piece.column + static_cast<int>(i);
    }
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowText(row), expectedRows[row]) << "row " << row;
    // Everything stands on black: the blanks too.
    EXPECT_EQ(platform::CellAttr(60, 5), 7);
    EXPECT_EQ(platform::CellAttr(80, 25), 7);

    EXPECT_EQ(platform::CursorScreenRow(), 11);
    EXPECT_EQ(platform::CursorScreenColumn(), 1);
    EXPECT_TRUE(platform::CursorVisible());
}

}  // namespace
}  // namespace app
