#include "app/find_dialog.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/bbs_record.h"
#include "app/viewer_state.h"
#include "platform/keyboard.h"
#include "platform/pc_keys.h"
#include "platform/video_memory.h"
#include "viewer_fixture.h"

namespace app {
namespace {

using format::BbsField;
using testing::RowText;
using testing::ScreenHolds;

using namespace platform::PcKeys;

// A record whose Status names it, with one other field set.
format::BbsRecord Entry(const std::string& status, BbsField field = BbsField::Information5, const std::string& text = "") {
    format::BbsRecord record;
    format::SetFieldText(record, BbsField::Status, status);
    format::SetFieldText(record, BbsField::SystemName, status + " BBS");
    if (!text.empty()) format::SetFieldText(record, field, text);
    return record;
}

void WriteState(const std::string& name, const std::vector<format::BbsRecord>& records) {
    std::string bytes;
    for (const format::BbsRecord& record : records) bytes += testing::Bytes(record);
    testing::WriteFile(name, bytes);
}

std::string ShownStatus() {
    std::string text = RowText(3, 19, 79);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

class FindTest : public testing::ViewerTest {
protected:
    // The keys after the menu's Enter on NSW; what the Status row showed
    // before each of them and at the end, and the screen at each wait.
    std::vector<std::string> Run(const std::vector<platform::PcKey>& keys) {
        std::vector<std::string> shown;
        testing::WatchingBackend watcher(pc_, [&](int wait) {
            screens_.push_back(platform::VideoMemory());
            if (wait >= 1) shown.push_back(ShownStatus());
        });
        pc_.Key(Enter);
        for (const platform::PcKey& key : keys) pc_.Script(key);
        EXPECT_FALSE(testing::RunProgram({"-SNSW"}).terminated);
        screens_.push_back(platform::VideoMemory());
        return shown;
    }

    static std::vector<platform::PcKey> Typed(const std::string& text) {
        std::vector<platform::PcKey> keys;
        for (char c : text) keys.push_back({static_cast<std::uint8_t>(c), 0});
        return keys;
    }
    static std::vector<platform::PcKey> Find(const std::string& text) {
        std::vector<platform::PcKey> keys = Typed("/" + text);
        keys.push_back({Enter, 0});
        return keys;
    }
    static std::vector<platform::PcKey> Then(std::vector<platform::PcKey> a, const std::vector<platform::PcKey>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The wait at which the screen held text, or -1.
    int WaitShowing(std::string_view text) {
        const platform::VideoBytes now = platform::VideoMemory();
        int found = -1;
        for (std::size_t i = 0; i < screens_.size() && found < 0; ++i) {
            platform::CopyVideoIn(screens_[i]);
            if (ScreenHolds(text)) found = static_cast<int>(i);
        }
        platform::CopyVideoIn(now);
        return found;
    }

    std::vector<platform::VideoBytes> screens_;
};

TEST_F(FindTest, FindsInAnyFieldAndCaseForwardWithWrapThenNAndNBack) {
    WriteState("nsw-bbs.dat", {Entry("One"), Entry("Two", BbsField::BbsSoftware, "The MODEM shop"), Entry("Three"),
                               Entry("Four", BbsField::EMail, "modem@example.net"), Entry("Five")});
    // From entry 5, "/" finds entry 2 by wrapping; n goes on to 4 and wraps
    // to 2; N goes back to 4 and on to 2. The prompt leaves the Status row
    // in sight while it takes "/mOdEm" and Enter.
    const std::vector<std::string> shown = Run(Then(Then({{0, End}}, Find("mOdEm")), Typed("nnNN")));
    EXPECT_EQ(shown, (std::vector<std::string>{"One", "Five", "Five", "Five", "Five", "Five", "Five", "Five", "Two",
                                               "Four", "Two", "Four", "Two"}));
    EXPECT_EQ(FindText, "mOdEm");
}

TEST_F(FindTest, AccentedCapitalsMatchTheirSmallLetters) {
    WriteState("nsw-bbs.dat", {Entry("One"), Entry("Two", BbsField::SystemName, "The Caf\x82 Modem")});
    EXPECT_EQ(Run(Find("CAF\x90")).back(), "Two");
}

TEST_F(FindTest, EscInThePromptAndAnEmptyEnterLeaveTheScreenAsItWas) {
    WriteState("nsw-bbs.dat", {Entry("One", BbsField::BbsSoftware, "Modem"), Entry("Two")});
    // Esc after typing; Enter on an empty prompt with no text before; n with no text.
    const std::vector<std::string> shown = Run(Then(Then(Typed("/mod"), {{Esc, 0}}), Then(Find(""), Typed("nN"))));
    EXPECT_EQ(shown.back(), "One");
    EXPECT_TRUE(FindText.empty());
    // The screen before "/" and after its Esc, after the empty Enter, after n and N.
    const platform::VideoBytes& before = screens_[1];
    EXPECT_NE(screens_[2], before) << "the prompt was shown";
    for (std::size_t wait : {6u, 8u, 9u, 10u}) EXPECT_EQ(screens_[wait], before) << "wait " << wait;
}

TEST_F(FindTest, EnterOnAnEmptyPromptSearchesForTheLastTextAgain) {
    WriteState("nsw-bbs.dat", {Entry("One", BbsField::BbsSoftware, "Modem"), Entry("Two"),
                               Entry("Three", BbsField::BbsSoftware, "modem")});
    EXPECT_EQ(Run(Then(Find("modem"), Find(""))).back(), "One");
}

// A sysop's update may cut the list in place while the prompt waits: the
// search reads the list as it is then, not as it was.
TEST_F(FindTest, AListCutWhileThePromptWaitsIsSearchedAsItIsNow) {
    WriteState("nsw-bbs.dat", {Entry("One"), Entry("Two"), Entry("Three")});
    testing::WatchingBackend watcher(pc_, [&](int wait) {
        if (wait == 2) WriteState("nsw-bbs.dat", {Entry("Only", BbsField::BbsSoftware, "Modem")});
    });
    pc_.Key(Enter);
    for (const platform::PcKey& key : Find("modem")) pc_.Script(key);
    const testing::ProgramEnd end = testing::RunProgram({"-SNSW"});
    EXPECT_FALSE(end.terminated) << "ended with " << end.exitCode;
    EXPECT_EQ(ShownStatus(), "Only");
    EXPECT_EQ(RowText(2, 65, 76), "BBS 01 of 01");
}

class MissTest : public FindTest {
protected:
    void SetUp() override {
        FindTest::SetUp();
        WriteState("nsw-bbs.dat", {Entry("Sydney One"), Entry("Sydney Two")});
        WriteState("vic-bbs.dat", {Entry("Melbourne One"), Entry("Melbourne Two", BbsField::BbsHours, "Wombat hours"),
                                   Entry("Melbourne Three", BbsField::Information1, "wombats")});
        WriteState("qld-bbs.dat", {Entry("Brisbane One"), Entry("Brisbane Two"),
                                   Entry("Brisbane Three", BbsField::BbsLocation, "WOMBAT Flat")});
        // A state file the viewer could not open counts for nothing.
        WriteState("wa-bbs.dat", {Entry("Perth One", BbsField::Status, "wombat")});
        ::chmod("wa-bbs.dat", 0444);
    }
};

TEST_F(MissTest, NamesTheOtherStatesWithTheirCountsAndEscLeavesTheScreen) {
    const std::vector<std::string> shown = Run(Then(Find("wombat"), {{Esc, 0}}));
    const int popup = WaitShowing("Not in New South Wales. Found in: VIC 2, QLD 1");
    ASSERT_GE(popup, 0);
    EXPECT_EQ(WaitShowing("Code or Enter opens, Esc returns"), popup);
    // The wait after Esc shows the entry exactly as before "/".
    EXPECT_EQ(screens_[static_cast<std::size_t>(popup) + 1], screens_[1]);
    EXPECT_EQ(shown.back(), "Sydney One");
}

TEST_F(MissTest, TheTypedCodeOpensThatStateAtItsFirstMatch) {
    // Letters that start no listed code are passed over; "V" starts VIC.
    Run(Then(Find("wombat"), Typed("xqvQlD")));
    EXPECT_EQ(ShownStatus(), "Brisbane Three");
    EXPECT_NE(RowText(1).find(" Queensland TALQUIRE "), std::string::npos);
    EXPECT_EQ(RowText(2, 65, 76), "BBS 03 of 03");
    EXPECT_EQ(CurrentState, 7);
    EXPECT_EQ(DataFileName, "qld-bbs.dat");
}

TEST_F(MissTest, EnterOpensTheFirstNamedStateAndNGoesOnThere) {
    const std::vector<std::string> shown = Run(Then(Then(Find("wombat"), {{Enter, 0}}), Typed("n")));
    EXPECT_EQ(shown[shown.size() - 2], "Melbourne Two");
    EXPECT_EQ(shown.back(), "Melbourne Three");
    EXPECT_NE(RowText(1).find(" Victorian TALQUIRE "), std::string::npos);
}

TEST_F(MissTest, NothingAnywhereSaysSo) {
    Run(Find("platypus"));
    EXPECT_GE(WaitShowing("Not in New South Wales or any other state."), 0);
}

}  // namespace
}  // namespace app
