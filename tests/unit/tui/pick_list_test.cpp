#include "tui/pick_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/mouse_driver.h"
#include "tests/support/forwarding_backend.h"
#include "platform/video_memory.h"
#include "tui/cursor_state.h"
#include "tui/direct_video.h"
#include "tui/key_reader.h"

using namespace tui;
using platform::CellAttr;
using platform::CellChar;

namespace {

constexpr std::uint8_t Enter = 13;
constexpr std::uint8_t Esc = 27;
constexpr std::uint8_t Down = 80, Up = 72, PgUp = 73, PgDn = 81, Home = 71, End = 79;

std::vector<std::uint8_t> ItemBytes(const std::vector<std::string>& names, std::uint8_t capacity) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& name : names) {
        bytes.push_back(static_cast<std::uint8_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.resize(bytes.size() + capacity - name.size(), 0);
    }
    return bytes;
}

std::vector<std::string> Numbered(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("Item " + std::to_string(100 + i).substr(1));
    return names;
}

// The emulated PC started as the program starts it, with a list of items.
struct ListPc {
    platform::HeadlessBackend pc;
    std::vector<std::uint8_t> items;
    std::uint8_t capacity = 45;
    std::uint8_t count = 0;

    explicit ListPc(const std::vector<std::string>& names, bool colour = true, bool mouse = false)
        : pc(colour, mouse) {
        InitDirectVideo();
        InitInput();
        InitCursorState();
        PickListDefaults();
        items = ItemBytes(names, capacity);
        count = static_cast<std::uint8_t>(names.size());
    }

    // Scripts the keys (scan codes for the extended ones), then Enter.
    void Keys(std::initializer_list<int> keys) {
        for (int key : keys) {
            if (key >= 1000) pc.ExtendedKey(static_cast<std::uint8_t>(key - 1000));
            else pc.Key(static_cast<std::uint8_t>(key));
        }
    }
    void Show(std::initializer_list<int> keys) {
        Keys(keys);
        pc.Key(Enter);
        ShowPickList(items, capacity, count);
    }
    // Goes on from where the last run left the bar; what the last key drew
    // stays on screen, since Enter draws nothing.
    void Then(std::initializer_list<int> keys) {
        Keys(keys);
        pc.Key(Enter);
        RunPickList(items, capacity, count);
    }
};

constexpr int X(std::uint8_t scan) { return 1000 + scan; }

// The texts on the list's rows with the defaults (text field from column 17).
std::vector<std::string> ShownTexts(int firstRow, int rows, int width = 45) {
    std::vector<std::string> texts;
    for (int row = firstRow; row < firstRow + rows; ++row) {
        std::string text;
        for (int col = 17; col < 17 + width; ++col) text += static_cast<char>(CellChar(col, row));
        text.erase(text.find_last_not_of(' ') + 1);
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::string> Names(int first, int last) {
    std::vector<std::string> names;
    for (const std::string& name : Numbered(last)) names.push_back(name);
    return std::vector<std::string>(names.begin() + first - 1, names.end());
}

// Rows whose line is drawn under the bar.
std::vector<int> BarRows(int column = 15) {
    std::vector<int> rows;
    for (int row = 1; row <= 25; ++row)
        if (CellChar(column, row) == 16 && CellAttr(column, row) == 0x3E) rows.push_back(row);
    return rows;
}

TEST(PickList, ItemLinesInBothFormsWithTheHotLetter) {
    for (bool colour : {true, false}) {
        ListPc list({"  alpha one", "Beta", "--"}, colour);
        const platform::VideoBytes before = platform::VideoMemory();
        list.Show({X(Down)});
        const std::uint8_t plain = colour ? 0x1F : 0x07;
        const std::uint8_t hot = colour ? 0x1F : 0x0F;
        const std::uint8_t bar = colour ? 0x3E : 0x0F;
        const std::string what = colour ? "colour" : "monochrome";

        // Row 6, item 1, plain: empty first cell, text, trailing blank.
        EXPECT_EQ(CellChar(15, 6), 0) << what;
        EXPECT_EQ(CellChar(16, 6), ' ') << what;
        EXPECT_EQ(CellChar(19, 6), 'a') << what;
        EXPECT_EQ(CellAttr(19, 6), hot) << what << ": the hot letter";
        EXPECT_EQ(CellAttr(18, 6), plain) << what;
        EXPECT_EQ(CellAttr(20, 6), plain) << what;
        EXPECT_EQ(CellChar(62, 6), ' ') << what;
        EXPECT_EQ(CellAttr(62, 6), plain) << what;
        // Row 7, item 2, under the bar: markers at both ends, one attribute.
        EXPECT_EQ(CellChar(15, 7), 16) << what;
        EXPECT_EQ(CellChar(17, 7), 'B') << what;
        EXPECT_EQ(CellChar(62, 7), 17) << what;
        for (int col = 15; col <= 62; ++col) ASSERT_EQ(CellAttr(col, 7), bar) << what << " col " << col;
        // Row 8: an item without a letter or digit has no hot letter.
        for (int col = 15; col <= 62; ++col) ASSERT_EQ(CellAttr(col, 8), plain) << what << " col " << col;
        // Nothing outside the three lines was touched.
        for (int row : {5, 9})
            for (int col = 1; col <= 80; ++col) ASSERT_EQ(CellAttr(col, row), 0x07) << what;
        EXPECT_EQ(CellAttr(14, 6), before[(5 * 80 + 13) * 2 + 1]) << what;
        EXPECT_EQ(CellAttr(63, 6), before[(5 * 80 + 62) * 2 + 1]) << what;
        EXPECT_EQ(PickListLastKey, Enter);
        EXPECT_EQ(PickListChoice, 2);
    }
}

TEST(PickList, ItemTextIsCutToTheFieldAndToEightyCharacters) {
    EXPECT_EQ(PadTo("abc", 5, '.'), "abc..");
    EXPECT_EQ(PadTo("abcdef", 3, '.'), "abc");
    EXPECT_EQ(PadTo("", 0, '.'), "");
    const std::string long100(100, 'w');
    std::vector<std::uint8_t> bytes = ItemBytes({long100, "ok"}, 120);
    EXPECT_EQ(PickItemText({bytes, 120, 2}, 1), std::string(80, 'w'));
    EXPECT_EQ(PickItemText({bytes, 120, 2}, 2), "ok");
    bytes[121] = 200;  // a length byte past the capacity reads no further than the item
    EXPECT_EQ(PickItemText({bytes, 120, 2}, 2).size(), 80u);
    EXPECT_EQ(PickItemText({bytes, 120, 2}, 3), "") << "past the array";
}

TEST(PickList, FirstAlnumPosAndHotLetter) {
    const struct {
        const char* text;
        int pos;
        std::uint8_t hot;
    } cases[] = {
        {"", 0, 0}, {"--- ", 0, 0}, {"abc", 1, 'a'}, {"  Zed", 3, 'Z'}, {"#9 lives", 2, '9'},
        {"\x80\xA4x", 3, 'x'},  // national letters are not ASCII letters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstAlnumPos(c.text), c.pos) << c.text;
        EXPECT_EQ(HotLetter(c.text), c.hot) << c.text;
    }
}

TEST(PickList, PagingALongListWalksThePagesAsListed) {
    ListPc list(Numbered(20));
    struct Step {
        int key;
        int current, top;
    };
    const Step walk[] = {
        {X(PgDn), 9, 9},  {X(PgDn), 17, 13}, {X(PgDn), 20, 13},
        {X(PgUp), 12, 5}, {X(PgUp), 4, 1},   {X(PgUp), 1, 1},
    };
    list.Show({});
    for (const Step& step : walk) {
        list.Then({step.key});
        const std::string where = "to item " + std::to_string(step.current);
        EXPECT_EQ(PickListCurrent, step.current) << where;
        EXPECT_EQ(PickListTop, step.top) << where;
        EXPECT_EQ(ShownTexts(6, 8), Names(step.top, step.top + 7)) << where;
        EXPECT_EQ(BarRows(), std::vector<int>{5 + step.current - step.top + 1}) << where;
        EXPECT_EQ(PickListChoice, step.current);
    }
}

TEST(PickList, ALongListStopsAtItsEndsAndScrollsByOne) {
    ListPc list(Numbered(20));
    list.Show({X(Up)});
    EXPECT_EQ(PickListCurrent, 1);
    EXPECT_EQ(PickListTop, 1);
    list.Then({X(Down), X(Down), X(Down), X(Down), X(Down), X(Down), X(Down), X(Down)});
    EXPECT_EQ(PickListCurrent, 9);
    EXPECT_EQ(PickListTop, 2);
    EXPECT_EQ(ShownTexts(6, 8), Names(2, 9));
    list.Then({X(End), X(Down), 129});
    EXPECT_EQ(PickListCurrent, 20);
    EXPECT_EQ(PickListTop, 13);
    list.Then({X(Home), 128});
    EXPECT_EQ(PickListCurrent, 1);
    EXPECT_EQ(ShownTexts(6, 8), Names(1, 8));
    list.Then({X(PgUp)});
    EXPECT_EQ(PickListCurrent, 1);
    list.Then({X(End), X(PgDn)});
    EXPECT_EQ(PickListCurrent, 20);
    EXPECT_EQ(PickListTop, 13);
    list.Then({X(Up), X(Up), X(Up), X(Up), X(Up), X(Up), X(Up), X(Up)});
    EXPECT_EQ(PickListCurrent, 12);
    EXPECT_EQ(PickListTop, 12);
    EXPECT_EQ(ShownTexts(6, 8), Names(12, 19));
}

TEST(PickList, AListThatFitsWrapsOnTheArrowsButNotOnTheMouse) {
    ListPc list(Numbered(5));
    const struct {
        std::initializer_list<int> keys;
        int current;
    } cases[] = {
        {{X(Up)}, 5},
        {{X(End), X(Down)}, 1},
        {{X(End), X(PgUp)}, 1},
        {{X(PgDn)}, 5},
        {{128}, 1},             // mouse up on the first item
        {{X(End), 129}, 5},     // mouse down on the last
        {{129, 129}, 3},
    };
    for (const auto& c : cases) {
        list.Show(c.keys);
        EXPECT_EQ(PickListCurrent, c.current);
        EXPECT_EQ(PickListTop, 1);
        EXPECT_EQ(BarRows(), std::vector<int>{5 + c.current});
        EXPECT_EQ(ShownTexts(6, 5), Names(1, 5)) << "no scrolling";
        EXPECT_EQ(CellChar(15, 11), ' ') << "nothing below the list";
    }
}

TEST(PickList, AOneItemListKeepsItsOnlyItem) {
    ListPc list({"Only"});
    list.Show({X(Up), X(Down), X(PgUp), X(PgDn), X(Home), X(End), 128, 129, 'o', 'O'});
    EXPECT_EQ(PickListChoice, 1);
    EXPECT_EQ(BarRows(), std::vector<int>{6});
}

TEST(PickList, EndingKeysAndWhatTheyLeave) {
    ListPc list(Numbered(10));
    const struct {
        std::initializer_list<int> keys;
        int lastKey, choice;
    } cases[] = {
        {{X(Down), X(Down), Esc}, Esc, 3},
        {{X(Down), 132}, 132, 2},
        {{X(End), 133}, 133, 10},
        {{X(Down), Enter}, Enter, 2},
    };
    for (const auto& c : cases) {
        list.Keys(c.keys);
        ShowPickList(list.items, list.capacity, list.count);
        EXPECT_EQ(PickListLastKey, c.lastKey);
        EXPECT_EQ(PickListChoice, c.choice);
    }
    EXPECT_EQ(list.pc.Remaining(), 0u);

    PickListEscape = false;
    list.Show({Esc, 132, X(Down)});
    EXPECT_EQ(PickListLastKey, Enter);
    EXPECT_EQ(PickListChoice, 2);
}

TEST(PickList, TheLeftButtonChoosesTheHighlightedItemWherever) {
    platform::HeadlessBackend pc(true, true);
    InitDirectVideo();
    InitInput();
    InitCursorState();
    PickListDefaults();
    ASSERT_TRUE(MouseEnabled);
    const std::vector<std::uint8_t> items = ItemBytes(Numbered(10), 45);
    using platform::MouseAction;
    using platform::MouseButton;
    pc.Script(platform::MouseEvent{MouseAction::Motion, MouseButton::None, 40, 13});
    pc.Script(platform::MouseEvent{MouseAction::Motion, MouseButton::None, 40, 16});  // down
    pc.Script(platform::MouseEvent{MouseAction::Motion, MouseButton::None, 40, 20});  // down again
    pc.Script(platform::MouseEvent{MouseAction::Press, MouseButton::Left, 40, 20});
    ShowPickList(items, 45, 10);
    EXPECT_EQ(PickListLastKey, 133);
    EXPECT_EQ(PickListChoice, 3);
}

// A quick click over ssh or mosh: press and release reach the driver in the
// same wait, once the scripted input has run out, so no poll sees the
// button down.
class CoalescedClick final : public testing_support::ForwardingBackend {
public:
    CoalescedClick(platform::HeadlessBackend& pc, platform::MouseButton button, int column, int row)
        : ForwardingBackend(pc), button_(button), column_(column), row_(row) {}
    void WaitForInput(int timeoutMs) override {
        if (pc_.Remaining() > 0 || sent_) return pc_.WaitForInput(timeoutMs);
        sent_ = true;
        platform::MouseDriverEvent({platform::MouseAction::Press, button_, column_, row_});
        platform::MouseDriverEvent({platform::MouseAction::Release, button_, column_, row_});
    }

private:
    platform::MouseButton button_;
    int column_, row_;
    bool sent_ = false;
};

TEST(PickList, AClickReleasedWithinOneReadActs) {
    using platform::MouseAction;
    using platform::MouseButton;
    struct Case {
        MouseButton button;
        KeyCode lastKey;
        std::uint8_t choice;
    };
    const Case cases[] = {{MouseButton::Left, MouseLeftButton, 2}, {MouseButton::Right, MouseRightButton, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.lastKey));
        ListPc list(Numbered(10), true, true);
        ASSERT_TRUE(MouseEnabled);
        list.pc.Script(platform::MouseEvent{MouseAction::Motion, MouseButton::None, 40, 13});
        list.pc.Script(platform::MouseEvent{MouseAction::Motion, MouseButton::None, 40, 16});  // down
        CoalescedClick click(list.pc, c.button, 40, 16);
        ShowPickList(list.items, list.capacity, list.count);
        EXPECT_EQ(PickListLastKey, c.lastKey);
        EXPECT_EQ(PickListChoice, c.choice);
    }
}

TEST(PickList, LetterJump) {
    ListPc list({"apple", "Banana", "berry", "Cherry", "(bongo)", "123 go", "--", "bazaar"});
    struct Step {
        int key;
        int current;
    };
    const Step steps[] = {
        {'b', 2}, {'b', 3}, {'b', 5}, {'b', 8}, {'b', 2},  // either case, cycling
        {'B', 2},                                          // only 'B', and only itself
        {'c', 4}, {'C', 4},                                // its own letter: no change
        {'1', 6}, {'-', 6}, {'(', 6},                      // punctuation never matches
        {'A', 6},                                          // 'A' misses "apple"
        {'a', 1}, {'z', 1},
    };
    list.Show({});
    for (const Step& step : steps) {
        list.Then({step.key});
        EXPECT_EQ(PickListCurrent, step.current) << "after '" << static_cast<char>(step.key) << "'";
        EXPECT_EQ(BarRows(), std::vector<int>{5 + step.current});
    }
}

TEST(PickList, ALetterJumpOutsideTheWindowScrolls) {
    std::vector<std::string> names = Numbered(20);
    names[9] = "Kilo";
    names[14] = "Xray";
    ListPc list(names);
    list.Show({'x'});
    EXPECT_EQ(PickListCurrent, 15);
    EXPECT_EQ(PickListTop, 13) << "the last page stays full";
    list.Then({'k'});
    EXPECT_EQ(PickListCurrent, 10);
    EXPECT_EQ(PickListTop, 10);
    EXPECT_EQ(BarRows(), std::vector<int>{6});
    list.Then({'i'});
    EXPECT_EQ(PickListCurrent, 11) << "inside the window the bar just moves";
    EXPECT_EQ(PickListTop, 10);
}

TEST(PickList, TaggingWithTheSpaceBar) {
    ListPc list(Numbered(5));
    list.Show({' ', X(Down)});
    EXPECT_FALSE(PickListTags[1]) << "tagging is off by default";
    EXPECT_EQ(CellChar(15, 6), 0);

    PickListTagging = true;
    list.Show({' '});
    EXPECT_TRUE(PickListTags[1]);
    EXPECT_EQ(CellChar(15, 6), 16) << "under the bar the mark does not show";
    list.Show({' ', X(Down), ' ', ' ', X(Down), ' '});
    EXPECT_EQ(CellChar(15, 6), 251);
    EXPECT_EQ(CellAttr(15, 6), 0x1F);
    EXPECT_EQ(CellChar(15, 7), 0);
    EXPECT_TRUE(PickListTags[1]);
    EXPECT_FALSE(PickListTags[2]);
    EXPECT_TRUE(PickListTags[3]);
    EXPECT_FALSE(PickListTags[4]);
    list.Show({});
    EXPECT_FALSE(PickListTags[1]) << "every run starts untagged";
}

std::vector<int> HookCurrents;

TEST(PickList, TheKeyHookCanIgnoreAKeyOrEndTheList) {
    ListPc list(Numbered(5));
    HookCurrents.clear();
    PickListKeyHook = [](KeyCode& key, std::uint8_t current) {
        HookCurrents.push_back(current);
        if (key == 208) key = 0;
        if (key == 'q') key = 13;
    };
    list.Keys({X(Up), X(Down), 'q', X(Down)});
    ShowPickList(list.items, list.capacity, list.count);
    EXPECT_EQ(PickListLastKey, 13);
    EXPECT_EQ(PickListChoice, 5);
    EXPECT_EQ(HookCurrents, (std::vector<int>{1, 5, 5}));
    EXPECT_EQ(list.pc.Remaining(), 1u) << "the list ended on the hook's Enter";
}

struct LayoutCase {
    const char* name;
    std::uint8_t column;
    bool columnIsLeft;
    std::uint8_t row, rows, width;
    int items;
    int firstColumn, firstRow, shownRows, lineLength;
};

TEST(PickList, LayoutFromTheSettings) {
    const LayoutCase cases[] = {
        {"defaults", 0, true, 0, 0, 45, 20, 15, 6, 8, 48},
        {"few items", 0, true, 0, 0, 45, 3, 15, 6, 3, 48},
        {"left edge", 3, true, 2, 4, 10, 20, 4, 3, 4, 13},
        {"right edge", 70, false, 0, 0, 10, 20, 56, 6, 8, 13},
        {"widest item", 0, true, 0, 0, 0, 20, 15, 6, 8, 11},  // "Item 20" + 1
        {"near the bottom", 0, true, 20, 0, 45, 20, 15, 21, 4, 48},
        {"at the last rows", 0, true, 22, 8, 45, 2, 15, 23, 2, 48},
    };
    for (const LayoutCase& c : cases) {
        ListPc list(Numbered(c.items));
        const platform::VideoBytes before = platform::VideoMemory();
        PickListColumn = c.column;
        PickListColumnIsLeft = c.columnIsLeft;
        PickListRow = c.row;
        PickListRows = c.rows;
        PickListWidth = c.width;
        list.Show({});
        int changedTop = 99, changedBottom = 0, changedLeft = 99, changedRight = 0;
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) {
                const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + col - 1) * 2);
                if (platform::VideoMemory()[at + 1] == before[at + 1]) continue;
                changedTop = std::min(changedTop, row);
                changedBottom = std::max(changedBottom, row);
                changedLeft = std::min(changedLeft, col);
                changedRight = std::max(changedRight, col);
            }
        EXPECT_EQ(changedLeft, c.firstColumn) << c.name;
        EXPECT_EQ(changedRight, c.firstColumn + c.lineLength - 1) << c.name;
        EXPECT_EQ(changedTop, c.firstRow) << c.name;
        EXPECT_EQ(changedBottom, c.firstRow + c.shownRows - 1) << c.name;
        EXPECT_EQ(BarRows(c.firstColumn), std::vector<int>{c.firstRow}) << c.name;
    }
}

TEST(PickList, NearTheBottomTheFewerRowsStillScroll) {
    ListPc list(Numbered(20));
    PickListRow = 20;
    list.Show({X(Down), X(Down), X(Down), X(Down)});
    EXPECT_EQ(PickListCurrent, 5);
    EXPECT_EQ(PickListTop, 2);
    EXPECT_EQ(ShownTexts(21, 4), Names(2, 5));
    EXPECT_EQ(BarRows(), std::vector<int>{24});
    list.Then({X(PgDn)});
    EXPECT_EQ(PickListCurrent, 9);
    EXPECT_EQ(PickListTop, 6);
}

TEST(PickList, AHotLetterTheFieldCutsOffIsNotDrawn) {
    ListPc list({"--- far", "x"}, false);
    PickListWidth = 3;
    list.Show({X(Down)});
    // The line of item 1 is columns 15-20; its hot letter 'f' would land on 20.
    EXPECT_EQ(CellChar(20, 6), ' ');
    EXPECT_EQ(CellAttr(20, 6), 0x07);
    EXPECT_EQ(CellChar(21, 6), ' ');
}

}  // namespace
