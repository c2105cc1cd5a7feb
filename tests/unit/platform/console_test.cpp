#include "platform/console.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/headless.h"
#include "platform/video_memory.h"

using namespace platform;

namespace {

std::string RowText(int row, int from = 1, int to = ScreenWidth) {
    std::string text;
    for (int c = from; c <= to; ++c) text += static_cast<char>(CellChar(c, row));
    return text;
}

TEST(Console, RefusedViewportsChangeNeitherViewportNorCursor) {
    HeadlessBackend pc;
    SetViewport(5, 5, 20, 10);
    MoveCursor(3, 2);
    struct Case { int left, top, right, bottom; };
    for (Case bad : {Case{1, 1, 81, 25}, Case{10, 5, 9, 5}, Case{0, 1, 80, 25}, Case{1, 0, 80, 25},
                     Case{1, 1, 80, 26}, Case{1, 6, 80, 5}}) {
        SetViewport(bad.left, bad.top, bad.right, bad.bottom);
        const Viewport v = CurrentViewport();
        EXPECT_EQ(v.left, 5);
        EXPECT_EQ(v.top, 5);
        EXPECT_EQ(v.right, 20);
        EXPECT_EQ(v.bottom, 10);
        EXPECT_EQ(CursorColumn(), 3);
        EXPECT_EQ(CursorRow(), 2);
    }
}

TEST(Console, ViewportMovesCursorToItsTopLeftAndPositionsAreRelative) {
    HeadlessBackend pc;
    SetViewport(10, 5, 30, 12);
    EXPECT_EQ(CursorScreenColumn(), 10);
    EXPECT_EQ(CursorScreenRow(), 5);
    MoveCursor(4, 3);
    EXPECT_EQ(CursorScreenColumn(), 13);
    EXPECT_EQ(CursorScreenRow(), 7);
    EXPECT_EQ(CursorColumn(), 4);
    EXPECT_EQ(CursorRow(), 3);
}

TEST(Console, MoveOutsideTheViewportLeavesTheCursor) {
    HeadlessBackend pc;
    SetViewport(10, 5, 30, 12);
    MoveCursor(2, 2);
    // The largest values must not wrap round into the viewport.
    for (auto [c, r] : {std::pair{0, 1}, {1, 0}, {22, 1}, {1, 9}, {-3, 2}, {INT_MAX, 1}, {1, INT_MAX}}) {
        MoveCursor(c, r);
        EXPECT_EQ(CursorColumn(), 2);
        EXPECT_EQ(CursorRow(), 2);
    }
}

TEST(Console, WritingWrapsAtTheRightEdgeAndScrollsAtTheBottomRightCell) {
    HeadlessBackend pc;
    SetViewport(3, 2, 6, 3);  // 4 x 2
    CurrentAttribute = 0x1E;
    WriteText("ABCD");
    EXPECT_EQ(RowText(2, 3, 6), "ABCD");
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 2);
    CurrentAttribute = 0x2F;
    WriteText("EFGH");  // the H lands in the bottom-right cell and scrolls
    EXPECT_EQ(RowText(2, 3, 6), "EFGH");
    EXPECT_EQ(RowText(3, 3, 6), "    ");
    EXPECT_EQ(CellAttr(3, 3), 0x2F) << "the new bottom row is blank in CurrentAttribute";
    EXPECT_EQ(CellAttr(3, 2), 0x2F);
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorColumn(), 1);
    // Nothing outside the viewport moved.
    EXPECT_EQ(CellChar(2, 2), ' ');
    EXPECT_EQ(CellChar(7, 2), ' ');
    EXPECT_EQ(CellChar(3, 1), ' ');
    EXPECT_EQ(CellChar(3, 4), ' ');
}

TEST(Console, TheEightiethCharacterMovesTheCursorToTheNextRow) {
    HeadlessBackend pc;
    WriteText(std::string(80, '\xCD'));
    EXPECT_EQ(CursorScreenRow(), 2);
    EXPECT_EQ(CursorScreenColumn(), 1);
    EXPECT_EQ(CellChar(80, 1), 0xCD);
}

TEST(Console, ControlCharactersActAsTheBiosTeletype) {
    HeadlessBackend pc;
    SetViewport(5, 5, 20, 10);
    WriteText("ab\x08X");  // backspace moves left without erasing
    EXPECT_EQ(RowText(5, 5, 7), "aX ");
    MoveCursor(1, 1);
    WriteText("\x08");  // not past the left edge
    EXPECT_EQ(CursorColumn(), 1);
    MoveCursor(6, 2);
    WriteText("\r");
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 2);
    MoveCursor(6, 2);
    WriteText("\n");  // line feed keeps the column
    EXPECT_EQ(CursorColumn(), 6);
    EXPECT_EQ(CursorRow(), 3);
    WriteText("\x07\x07");
    EXPECT_EQ(pc.Bells(), 2);
    EXPECT_EQ(CellChar(10, 7), ' ') << "the bell takes no cell";
    MoveCursor(1, 6);
    WriteLineBreak();  // a line break on the bottom row scrolls
    EXPECT_EQ(CursorRow(), 6);
    EXPECT_EQ(RowText(5, 5, 7), "   ") << "row 1 scrolled away";
}

TEST(Console, OtherControlBytesAreGlyphs) {
    HeadlessBackend pc;
    WriteText(std::string("\x1B\x00\x7F\x10", 4));
    EXPECT_EQ(CellChar(1, 1), 0x1B);
    EXPECT_EQ(CellChar(2, 1), 0x00);
    EXPECT_EQ(CellChar(3, 1), 0x7F);
    EXPECT_EQ(CellChar(4, 1), 0x10);
}

TEST(Console, ClearsUseTheCurrentAttributeAndKeepToTheViewport) {
    HeadlessBackend pc;
    WriteText(std::string(160, 'x'));
    SetViewport(10, 1, 20, 2);
    CurrentAttribute = 0x47;
    MoveCursor(5, 2);
    ClearToLineEnd();
    EXPECT_EQ(CursorColumn(), 5);
    EXPECT_EQ(RowText(2, 10, 21), "xxxx       x");
    EXPECT_EQ(CellAttr(14, 2), 0x47);
    EXPECT_EQ(CellAttr(13, 2), 7);
    ClearViewport();
    EXPECT_EQ(RowText(1, 10, 20), std::string(11, ' '));
    EXPECT_EQ(CellChar(9, 1), 'x');
    EXPECT_EQ(CellChar(21, 1), 'x');
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

TEST(Console, ForegroundAndBackgroundRules) {
    HeadlessBackend pc;
    struct Case { std::uint8_t before; int fg; int bg; std::uint8_t after; };
    const Case cases[] = {
        {0x17, 20, -1, 0x94},  // foreground 4 with blink
        {0x97, 3, -1, 0x13},   // a plain colour turns blink off
        {0x1E, -1, 9, 0x1E},   // background 9 is 1
        {0x8E, -1, 4, 0xCE},   // background keeps foreground and blink
        {0x00, 15, -1, 0x0F},
        {0x00, 31, -1, 0x8F},
    };
    for (const Case& c : cases) {
        CurrentAttribute = c.before;
        if (c.fg >= 0) SetForeground(c.fg);
        if (c.bg >= 0) SetBackground(c.bg);
        EXPECT_EQ(CurrentAttribute, c.after) << "before " << int(c.before) << " fg " << c.fg << " bg " << c.bg;
    }
}

TEST(Console, StartupRecordsModeAndAttributeAndTheHostSettingsApply) {
    HeadlessBackend pc;
    StartConsole();
    EXPECT_EQ(StartupVideoMode, 3);
    EXPECT_EQ(StartupAttribute, 7);
    EXPECT_TRUE(BreakChecking);
    CurrentAttribute = 0x1F;
    ResetAttribute();
    EXPECT_EQ(CurrentAttribute, 7);
    CurrentAttribute = 0x4E;
    ApplyStartupConsoleSettings();
    EXPECT_EQ(CurrentAttribute, 7);

    HeadlessBackend mono(false);
    StartConsole();
    EXPECT_EQ(StartupVideoMode, 7);
}

TEST(Console, AnUnusualStartupModeBecomesColourText) {
    HeadlessBackend pc;
    StartConsole();
    StartupVideoMode = 3 + 256;  // a 50-line screen
    WriteText("junk");
    SetViewport(2, 2, 10, 10);
    ApplyStartupConsoleSettings();
    const Viewport v = CurrentViewport();
    EXPECT_EQ(v.left, 1);
    EXPECT_EQ(v.bottom, 25);
    EXPECT_EQ(CellChar(1, 1), ' ') << "setting the mode clears the screen";
    EXPECT_EQ(CurrentAttribute, 7);
}

TEST(Console, LineModeUntilTheWholeScreenIsCleared) {
    HeadlessBackend pc;
    WriteText("\xFE Hello");
    WriteLineBreak();
    EXPECT_EQ(pc.Lines(), "\xFE Hello\r\n");
    EXPECT_FALSE(pc.FullScreen());
    SetViewport(1, 1, 40, 25);
    ClearViewport();  // a part of the screen is not the first full screen
    EXPECT_FALSE(pc.FullScreen());
    SetViewport(1, 1, 80, 25);
    ClearViewport();
    EXPECT_TRUE(pc.FullScreen());
    WriteText("later");
    EXPECT_EQ(pc.Lines(), "\xFE Hello\r\n");
}

}  // namespace
