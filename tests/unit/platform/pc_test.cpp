#include "platform/pc.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"
#include "tests/support/emulated_pc.h"

using namespace platform;

namespace {

// One assignment has to reach every device, and the settings the other
// layers assign by name have to stay names for the fields of that one PC.
TEST(Pc, PoweringOnResetsEveryDeviceAndTheNamedSettingsFollow) {
    HeadlessBackend pc(true, true);
    const char* argv[] = {"talquire", "-SNSW"};
    SetCommandLine(2, argv);
    ThePc().dos.seam.freeSpaceBytes = [] { return std::int64_t{5}; };
    FileOpenMode = 0x42;
    BreakChecking = false;
    CurrentAttribute = 0x1E;
    ClearViewport();  // the whole screen: line mode ends
    SetViewport(10, 5, 20, 8);
    WriteText("X");
    Registers shape;
    shape.set_ah(0x01);
    shape.cx = 0x2607;
    Int10(shape);
    PushKey({0, 59});
    ASSERT_EQ(ReadKeyRaw(), 0);  // F1's scan code left pending
    Tone(440);
    MouseDriverEvent({MouseAction::Press, MouseButton::Left, 3, 3});
    ASSERT_EQ(DiskFree(), 5);

    testing_support::PowerOnPc();

    EXPECT_EQ(ParamCount(), 0);
    EXPECT_NE(DiskFree(), 5) << "the seam went with the rest";
    EXPECT_EQ(FileOpenMode, 2);
    EXPECT_TRUE(BreakChecking);
    EXPECT_EQ(CurrentAttribute, 7);
    EXPECT_EQ(VideoMemory(), BlankScreen());
    const Viewport view = CurrentViewport();
    EXPECT_EQ(view.left, 1);
    EXPECT_EQ(view.bottom, ScreenHeight);
    EXPECT_EQ(CursorScreenColumn(), 1);
    EXPECT_EQ(CursorScreenRow(), 1);
    EXPECT_TRUE(ThePc().bios.CursorVisible());
    EXPECT_FALSE(ThePc().keyboard.scanPending);
    EXPECT_TRUE(ThePc().keyboard.queue.empty());
    EXPECT_FALSE(ThePc().speaker.on);
    EXPECT_EQ(InterruptVectorOffset(0x33), 0) << "no driver until one is installed";
    EXPECT_EQ(ThePc().mouse.pressCounts[0], 0);

    CurrentAttribute = 0x4F;
    FileOpenMode = 0x40;
    EXPECT_EQ(ThePc().console.currentAttribute, 0x4F);
    EXPECT_EQ(ThePc().dos.fileOpenMode, 0x40);

    WriteText("again");
    EXPECT_EQ(pc.Lines(), "again") << "console text goes out as lines again";
}

}  // namespace
