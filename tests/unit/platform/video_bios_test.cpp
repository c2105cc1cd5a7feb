#include "platform/video_bios.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/terminate.h"
#include "platform/video_memory.h"

using namespace platform;

namespace {

Registers Int10With(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0) {
    Registers r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    Int10(r);
    return r;
}

TEST(VideoBios, ModeIsColourTextOrMonochrome) {
    {
        HeadlessBackend pc(true);
        Registers r = Int10With(0x0F00);
        EXPECT_EQ(r.al(), 3);
        EXPECT_EQ(r.ah(), 80);
    }
    HeadlessBackend mono(false);
    EXPECT_EQ(Int10With(0x0F00).al(), 7);
}

TEST(VideoBios, AnswersTheAdapterQueriesAsItsAdapter) {
    HeadlessBackend pc;
    EXPECT_EQ(Int10With(0x1C00, 0, 7).al(), 0x1C);
    EXPECT_EQ(Int10With(0x1200, 0x32).al(), 0x12);
    EXPECT_NE(Int10With(0x1200, 0x10, 0xFFFF).cx, 0xFFFF);

    SetEmulatedAdapter(Adapter::Ega);
    EXPECT_NE(Int10With(0x1C00, 0, 7).al(), 0x1C);
    EXPECT_NE(Int10With(0x1200, 0x32).al(), 0x12);
    EXPECT_NE(Int10With(0x1200, 0x10, 0xFFFF).cx, 0xFFFF);

    SetEmulatedAdapter(Adapter::Cga);
    EXPECT_NE(Int10With(0x1C00, 0, 7).al(), 0x1C);
    EXPECT_NE(Int10With(0x1200, 0x32).al(), 0x12);
    EXPECT_EQ(Int10With(0x1200, 0x10, 0xFFFF).cx, 0xFFFF);
}

TEST(VideoBios, CursorShapeBitFiveHides) {
    HeadlessBackend pc;
    Int10With(0x0100, 0, 0x2607);
    EXPECT_FALSE(CursorVisible());
    Int10With(0x0100, 0, 0x0506);
    EXPECT_TRUE(CursorVisible());
    EXPECT_EQ(CurrentCursorShape().startLine, 5);
    EXPECT_EQ(CurrentCursorShape().endLine, 6);
}

TEST(VideoBios, ReadsTheCellUnderTheCursor) {
    HeadlessBackend pc;
    PutCell(7, 3, 0xB1, 0x4E);
    PlaceCursorOnScreen(7, 3);
    Registers r = Int10With(0x0800);
    EXPECT_EQ(r.al(), 0xB1);
    EXPECT_EQ(r.ah(), 0x4E);
}

TEST(VideoMemory, SegmentsShareOneScreenAndStoresStayInside) {
    HeadlessBackend pc;
    PokeVideo(ColourSegment, 0, 'A');
    EXPECT_EQ(PeekVideo(MonoSegment, 0), 'A');
    PokeVideo(ColourSegment, 3999, 0x1F);
    EXPECT_EQ(CellAttr(80, 25), 0x1F);
    const VideoBytes before = VideoMemory();
    PokeVideo(ColourSegment, 4000, 'Z');
    PokeVideo(0xA000, 10, 'Z');
    EXPECT_EQ(VideoMemory(), before);
    EXPECT_EQ(PeekVideo(ColourSegment, 4000), 0);
}

TEST(Terminate, RunErrorWritesItsLineAtTheCursorAndExitsWithTheCode) {
    HeadlessBackend pc;
    PlaceCursorOnScreen(1, 4);
    try {
        RunError(DosError::DiskReadError, RunErrorSite::FileRead);
        FAIL() << "RunError returned";
    } catch (const TerminateCalled& end) {
        EXPECT_EQ(end.code, 100);
    }
    std::string row;
    for (int c = 1; c <= 34; ++c) row += static_cast<char>(CellChar(c, 4));
    EXPECT_EQ(row, "Runtime error 100 at 0001:0002.   ");
    EXPECT_EQ(CursorScreenRow(), 5);
    EXPECT_STREQ(RunErrorText(DosError::FileNotFound, RunErrorSite::FileOpen), "Runtime error 002 at 0001:0001.");
}

}  // namespace
