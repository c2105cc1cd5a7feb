#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

using namespace platform;

namespace {

Registers Call(std::uint16_t function, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    Registers r;
    r.ax = function;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    Int33(r);
    return r;
}

MouseEvent At(MouseAction action, MouseButton button, int column, int row) {
    return MouseEvent{action, button, column, row};
}

TEST(MouseDriver, AbsentDriverHasANullVectorAndAnswersNothing) {
    HeadlessBackend pc(true, false);
    EXPECT_EQ(InterruptVectorOffset(0x33), 0);
    Registers r = Call(0);
    EXPECT_EQ(r.ax, 0);
}

TEST(MouseDriver, ResetReportsAnInstalledDriver) {
    HeadlessBackend pc(true, true);
    EXPECT_NE(InterruptVectorOffset(0x33), 0);
    EXPECT_EQ(Call(0).ax, 0xFFFF);
}

TEST(MouseDriver, RealMovementMovesThePlacedPointerByTheSameCells) {
    HeadlessBackend pc(true, true);
    Call(4, 0, 319, 103);  // parked at the last pixel of cell (40, 13)
    MouseDriverEvent(At(MouseAction::Motion, MouseButton::None, 10, 10));  // reference only
    Registers r = Call(3);
    EXPECT_EQ(r.cx, 319);
    EXPECT_EQ(r.dx, 103);
    MouseDriverEvent(At(MouseAction::Motion, MouseButton::None, 13, 8));
    r = Call(3);
    EXPECT_EQ(r.cx, 319 + 3 * 8);
    EXPECT_EQ(r.dx, 103 - 2 * 8);
}

TEST(MouseDriver, PointerStaysOnTheVirtualScreen) {
    HeadlessBackend pc(true, true);
    Call(4, 0, 0xFFFF, 5000);
    Registers r = Call(3);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(r.dx, 199);
    MouseDriverEvent(At(MouseAction::Motion, MouseButton::None, 1, 1));
    MouseDriverEvent(At(MouseAction::Motion, MouseButton::None, 200, 1));
    EXPECT_EQ(Call(3).cx, 639);
}

TEST(MouseDriver, ButtonsKeepStateAndCountPressesUntilAsked) {
    HeadlessBackend pc(true, true);
    MouseDriverEvent(At(MouseAction::Press, MouseButton::Left, 5, 5));
    MouseDriverEvent(At(MouseAction::Release, MouseButton::Left, 5, 5));
    MouseDriverEvent(At(MouseAction::Press, MouseButton::Left, 5, 5));
    MouseDriverEvent(At(MouseAction::Press, MouseButton::Right, 5, 5));
    EXPECT_EQ(Call(3).bx, 3) << "left still down, right down";
    EXPECT_EQ(Call(5, 0).bx, 2);
    EXPECT_EQ(Call(5, 0).bx, 0) << "the query resets the count";
    EXPECT_EQ(Call(5, 1).bx, 1);
    MouseDriverEvent(At(MouseAction::Press, MouseButton::Middle, 5, 5));
    EXPECT_EQ(Call(3).bx & 4, 4) << "middle is bit 2";
    MouseDriverEvent(At(MouseAction::Release, MouseButton::None, 5, 5));
    EXPECT_EQ(Call(3).bx, 0) << "a release that names no button lets all go";
}

TEST(MouseDriver, WheelMovesThreeRows) {
    HeadlessBackend pc(true, true);
    Call(4, 0, 319, 103);
    MouseDriverEvent(At(MouseAction::WheelDown, MouseButton::None, 0, 0));
    EXPECT_EQ(Call(3).dx, 103 + 24);
    MouseDriverEvent(At(MouseAction::WheelUp, MouseButton::None, 0, 0));
    MouseDriverEvent(At(MouseAction::WheelUp, MouseButton::None, 0, 0));
    EXPECT_EQ(Call(3).dx, 103 - 24);
}

TEST(MouseDriver, ReportsAreWantedOnlyWhileTheDriverIsPolled) {
    HeadlessBackend pc(true, true);
    EXPECT_FALSE(MouseDriverWantsReports());
    Call(3);
    EXPECT_TRUE(MouseDriverWantsReports());
    MouseDriverNoteBlockingRead();
    EXPECT_FALSE(MouseDriverWantsReports());
}

}  // namespace
