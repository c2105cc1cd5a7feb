#include "tui/cursor_state.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/registers.h"
#include "platform/video_bios.h"

namespace {

void SetShape(std::uint8_t start, std::uint8_t end) {
    platform::Registers r;
    r.set_ah(0x01);
    r.set_ch(start);
    r.set_cl(end);
    platform::Int10(r);
}

TEST(CursorState, ShowCursorGivesLines5To6WhateverTheShapeBefore) {
    const struct {
        std::uint8_t start, end;
    } before[] = {{0, 7}, {6, 7}, {0x0B, 0x0C}, {0, 13}, {0x20, 0}, {0x26, 0x07}};
    for (const bool colour : {true, false}) {
        for (const auto& shape : before) {
            platform::HeadlessBackend pc(colour);
            SetShape(shape.start, shape.end);
            tui::ShowCursor();
            EXPECT_EQ(platform::CurrentCursorShape().startLine, 5) << int(shape.start);
            EXPECT_EQ(platform::CurrentCursorShape().endLine, 6) << int(shape.end);
            EXPECT_TRUE(platform::CursorVisible());
        }
    }
}

TEST(CursorState, HideCursorSetsBit5AndRepeatsHarmlessly) {
    platform::HeadlessBackend pc;
    tui::HideCursor();
    tui::HideCursor();
    EXPECT_EQ(platform::CurrentCursorShape().startLine, 0x26);
    EXPECT_EQ(platform::CurrentCursorShape().endLine, 0x07);
    EXPECT_FALSE(platform::CursorVisible());
    tui::ShowCursor();
    EXPECT_TRUE(platform::CursorVisible());
}

TEST(CursorState, ScreenRowsIsTheViewportBottomAtStartUp) {
    platform::HeadlessBackend pc;
    tui::ScreenRows = 0;
    tui::InitCursorState();
    EXPECT_EQ(tui::ScreenRows, 25);

    platform::SetViewport(1, 1, 80, 20);
    tui::InitCursorState();
    EXPECT_EQ(tui::ScreenRows, 20);
    tui::ScreenRows = 25;
}

}  // namespace
