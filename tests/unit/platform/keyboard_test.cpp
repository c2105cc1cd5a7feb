#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/mouse_driver.h"

using namespace platform;

namespace {

TEST(Keyboard, ExtendedKeyGivesZeroThenItsScanCodeWithoutWaiting) {
    HeadlessBackend pc;
    pc.ExtendedKey(59);  // F1
    EXPECT_EQ(ReadKeyRaw(), 0);
    const int waitsAfterFirst = pc.Waits();
    EXPECT_TRUE(KeyAvailable()) << "the pending scan code counts as a waiting key";
    EXPECT_EQ(ReadKeyRaw(), 59);
    EXPECT_EQ(pc.Waits(), waitsAfterFirst) << "the second byte needs no input";
}

TEST(Keyboard, CharacterKeysComeBackAsTheirCode) {
    HeadlessBackend pc;
    pc.Key(27, 1);
    pc.Key('a', 30);
    pc.Key(0xE0, 0);  // a typed alpha, not a grey key
    EXPECT_EQ(ReadKeyRaw(), 27);
    EXPECT_EQ(ReadKeyRaw(), 'a');
    EXPECT_EQ(ReadKeyRaw(), 0xE0);
}

TEST(Keyboard, GreyCursorKeysReadLikeTheirKeypadTwins) {
    HeadlessBackend pc;
    pc.Key(0xE0, 0x48);  // grey Up
    EXPECT_EQ(ReadKeyRaw(), 0);
    EXPECT_EQ(ReadKeyRaw(), 0x48);
}

TEST(Keyboard, KeyAvailableConsumesNothingAndGivesInputAChance) {
    HeadlessBackend pc;
    pc.Script(IdleTurn{});
    pc.Key('x');
    EXPECT_FALSE(KeyAvailable());
    EXPECT_TRUE(KeyAvailable());
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyRaw(), 'x');
}

TEST(Keyboard, WaitingAfterTheScriptRanOutFailsInsteadOfHanging) {
    HeadlessBackend pc;
    EXPECT_THROW(ReadKeyRaw(), ScriptExhausted);
}

TEST(Keyboard, ABlockingReadSwitchesMouseReportingOff) {
    HeadlessBackend pc(true, true);
    Registers r;
    r.ax = 3;
    Int33(r);
    EXPECT_TRUE(MouseDriverWantsReports());
    pc.Key('k');
    ReadKeyRaw();
    EXPECT_FALSE(MouseDriverWantsReports());
}

}  // namespace
