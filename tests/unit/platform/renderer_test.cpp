#include "platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "format/cp437.h"
#include "platform/terminal/telnet.h"
#include "platform/terminal/terminal_description.h"
#include "platform/terminal/terminfo_entry.h"
#include "tests/support/model_terminal.h"
#include "tests/support/terminal_models.h"

namespace {

using platform::ScreenHeight;
using platform::ScreenWidth;
using platform::VideoBytes;
using format::Cp437Utf8;
using platform::terminal::FrameRenderer;
using platform::terminal::PcScreenView;
using testing_support::ModelTerminal;

struct Screen {
    VideoBytes cells{};
    int cursorColumn = 1, cursorRow = 1;
    bool cursorVisible = false;
    bool colour = true;
    int bells = 0;

    Screen() { Fill(' ', 0x07); }
    void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
        const auto at = static_cast<std::size_t>(((row - 1) * ScreenWidth + column - 1) * 2);
        cells[at] = ch;
        cells[at + 1] = attr;
    }
    void Write(int column, int row, const std::string& text, std::uint8_t attr) {
        for (char c : text) Put(column++, row, static_cast<std::uint8_t>(c), attr);
    }
    void Fill(std::uint8_t ch, std::uint8_t attr) {
        for (int r = 1; r <= ScreenHeight; ++r)
            for (int c = 1; c <= ScreenWidth; ++c) Put(c, r, ch, attr);
    }
    std::uint8_t Ch(int column, int row) const { return cells[static_cast<std::size_t>(((row - 1) * ScreenWidth + column - 1) * 2)]; }
    std::uint8_t Attr(int column, int row) const { return cells[static_cast<std::size_t>(((row - 1) * ScreenWidth + column - 1) * 2 + 1)]; }
    int terminalColumns = 0;  // not known unless a test says
    int terminalRows = 0;
    PcScreenView View() const {
        return {&cells, cursorColumn, cursorRow, cursorVisible, bells, colour, terminalColumns, terminalRows};
    }
};

// How far the random changes below reach.
struct RandomReach {
    // Whole rows and long blank runs, the last column of the last row included.
    bool edges = false;
    int textAttributes = 128;  // a written line's attribute is below this
};

// One frame's worth of random change: a few cells, a run along a row, a line
// of text or now and then the whole screen; the cursor anywhere, shown or not.
template <class Pick>
void ChangeAtRandom(Screen& screen, Pick& pick, RandomReach reach) {
    const int kind = pick(4);
    if (kind == 0) {
        for (int n = pick(5); n >= 0; --n)
            screen.Put(pick(80) + 1, pick(25) + 1, static_cast<std::uint8_t>(pick(256)), static_cast<std::uint8_t>(pick(256)));
    } else if (kind == 1) {
        const int row = reach.edges && pick(3) == 0 ? 25 : pick(25) + 1, left = pick(80) + 1,
                  right = reach.edges && pick(2) == 0 ? 80 : left + pick(81 - left);
        const auto ch = static_cast<std::uint8_t>(pick(3) == 0 ? ' ' : pick(256));
        const auto attr = static_cast<std::uint8_t>(pick(256));
        for (int c = left; c <= right; ++c) screen.Put(c, row, ch, attr);
    } else if (kind == 2) {
        screen.Write(pick(60) + 1, pick(25) + 1, "Sysop: J. Citizen", static_cast<std::uint8_t>(pick(reach.textAttributes)));
    } else if (pick(10) == 0) {
        screen.Fill(static_cast<std::uint8_t>(pick(256)), static_cast<std::uint8_t>(pick(256)));
    }
    screen.cursorVisible = pick(2) == 0;
    screen.cursorColumn = pick(80) + 1;
    screen.cursorRow = pick(25) + 1;
}

int AnsiOf(int cga) { return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2); }

// What the terminal must show for every cell of the PC screen.
void ExpectShows(const ModelTerminal& term, const Screen& screen, bool utf8 = true) {
    for (int r = 1; r <= ScreenHeight; ++r) {
        for (int c = 1; c <= ScreenWidth; ++c) {
            const auto& cell = term.At(c, r);
            std::uint8_t ch = screen.Ch(c, r);
            const std::uint8_t attr = screen.Attr(c, r);
            if (ch == 0) ch = ' ';
            if (screen.colour) {
                ASSERT_EQ(cell.glyph, testing_support::IntendedGlyph(ch, utf8)) << c << "," << r;
                ASSERT_EQ(cell.bg, 40 + AnsiOf((attr >> 4) & 7)) << c << "," << r;
                if (ch != ' ') {
                    ASSERT_EQ(cell.fg, ((attr & 8) ? 90 : 30) + AnsiOf(attr & 7)) << c << "," << r;
                    ASSERT_EQ(cell.blink, (attr & 0x80) != 0) << c << "," << r;
                }
                ASSERT_FALSE(cell.bold || cell.underline || cell.reverse);
            } else {
                // The MDA's attributes as the MDA shows them; a light
                // background reversed, a yellow or brown glyph underlined.
                const int fg = attr & 7, bg = (attr >> 4) & 7;
                const bool invisible = fg == 0 && bg == 0;
                const bool glyph = !invisible && ch != ' ';
                ASSERT_EQ(cell.glyph, invisible ? std::string(" ") : std::string(Cp437Utf8(ch))) << c << "," << r;
                ASSERT_EQ(cell.underline, !invisible && ((fg == 1 && bg == 0) || (glyph && fg == 6))) << c << "," << r;
                ASSERT_EQ(cell.reverse, !invisible && (bg == 2 || bg == 3 || bg == 6 || bg == 7)) << c << "," << r;
                if (!invisible && ch != ' ') {
                    ASSERT_EQ(cell.bold, (attr & 0x08) != 0) << c << "," << r;
                }
                ASSERT_EQ(cell.fg, 39);
                ASSERT_EQ(cell.bg, 49);
                ASSERT_FALSE(cell.blink);
            }
        }
    }
    if (screen.cursorVisible) {
        EXPECT_EQ(term.CursorColumn(), screen.cursorColumn);
        EXPECT_EQ(term.CursorRow(), screen.cursorRow);
    }
    EXPECT_EQ(term.CursorVisible(), screen.cursorVisible);
}

TEST(Renderer, RandomChangesLeaveTheTerminalShowingThePcScreen) {
    for (bool colour : {true, false}) {
        for (int width : {80, 100}) {
          for (bool repeat : {false, true}) {
            SCOPED_TRACE(std::string(colour ? "colour" : "mono") + " width " + std::to_string(width) +
                         (repeat ? " with REP" : ""));
            std::mt19937 random(12345);
            auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
            Screen screen;
            screen.colour = colour;
            ModelTerminal term(width, 30);
            FrameRenderer renderer;
            renderer.SetRepeat(repeat);
            for (int frame = 0; frame < 300; ++frame) {
                ChangeAtRandom(screen, pick, RandomReach{});
                term.Apply(renderer.Render(screen.View()));
                ExpectShows(term, screen);
                if (HasFatalFailure() || HasFailure()) return;
            }
            EXPECT_EQ(term.Clears(), 1) << "only the first frame clears";
            if (repeat) {
                EXPECT_GT(term.Repeats(), 0) << "the runs exercised REP";
            } else {
                EXPECT_EQ(term.Repeats(), 0);
            }
          }
        }
    }
}

TEST(Renderer, FirstFrameClearsAndUnchangedFrameIsEmpty) {
    Screen screen;
    screen.Write(1, 1, "TALQUIRE", 0x1F);
    FrameRenderer renderer;
    const std::string first = renderer.Render(screen.View());
    EXPECT_EQ(first.rfind("\033[0;97;40m\033[2J", 0), 0u) << first;
    EXPECT_EQ(renderer.Render(screen.View()), "");
    screen.cursorVisible = true;
    screen.cursorColumn = 5;
    screen.cursorRow = 3;
    EXPECT_EQ(renderer.Render(screen.View()), "\033[3;5H\033[?25h");
    EXPECT_EQ(renderer.Render(screen.View()), "");
}

// How a full redraw opens: the clear in the pen of the first glyph drawn,
// or no clear at all where every cell is drawn anyway on a terminal the
// screen's size; the terminal shows the screen whatever it showed before.
// A frame far larger than the room the renderer builds it in arrives whole
// and in order, after whatever the string held already.
TEST(Renderer, AFrameOfManyKilobytesArrivesWholeAfterWhatWasThere) {
    Screen screen;
    for (int r = 1; r <= ScreenHeight; ++r)
        for (int c = 1; c <= ScreenWidth; ++c)
            screen.Put(c, r, static_cast<std::uint8_t>(0xB0 + (c + r) % 3), (c + r) % 2 ? 0x1E : 0x4F);
    FrameRenderer renderer;
    const std::string frame = renderer.Render(screen.View());
    EXPECT_GT(frame.size(), 16384u);
    ModelTerminal term(80, 25);
    term.Apply(frame);
    ExpectShows(term, screen);

    renderer.Invalidate();
    std::string held = "held";
    renderer.Render(screen.View(), held);
    EXPECT_EQ(held, "held" + frame);
}

TEST(Renderer, FullRedrawOpening) {
    const std::string shade = "\xE2\x96\x92";
    struct Case {
        const char* name;
        int columns, rows;  // the terminal's size, 0 when not known
        bool blackBlank;    // one cell a blank on black, as the clear leaves it
        std::string opening;
    };
    const Case cases[] = {
        {"size not known", 0, 0, false, "\033[0;37;40m\033[2J\033[?25l\033[H" + shade},
        {"wider terminal", 100, 25, false, "\033[0;37;40m\033[2J\033[?25l\033[H" + shade},
        {"taller terminal", 80, 30, false, "\033[0;37;40m\033[2J\033[?25l\033[H" + shade},
        {"a blank the clear would leave", 80, 25, true, "\033[0;37;40m\033[2J\033[?25l\033[H" + shade},
        {"every cell drawn", 80, 25, false, "\033[?25l\033[H\033[0;37;40m" + shade},
    };
    for (const auto& c : cases) {
        Screen screen;
        screen.Fill(177, 0x07);  // the shaded backdrop
        screen.Write(30, 10, "Select A State", 0x1F);
        if (c.blackBlank) screen.Put(40, 20, ' ', 0x07);
        screen.terminalColumns = c.columns;
        screen.terminalRows = c.rows;
        const int width = c.columns ? c.columns : 80, height = c.rows ? c.rows : 25;
        ModelTerminal term(width, height);
        term.Apply("\033[31;45m" + std::string(static_cast<std::size_t>(width * height), 'g'));
        FrameRenderer renderer;
        const std::string frame = renderer.Render(screen.View());
        EXPECT_EQ(frame.substr(0, c.opening.size()), c.opening) << c.name;
        EXPECT_EQ(frame.find("\033[2J") != std::string::npos, c.opening.find("\033[2J") != std::string::npos) << c.name;
        term.Apply(frame);
        ExpectShows(term, screen);
        for (int r = 26; r <= height; ++r)
            for (int col = 1; col <= width; ++col) ASSERT_EQ(term.At(col, r).bg, 40) << c.name << " below the screen";
        for (int col = 81; col <= width; ++col) ASSERT_EQ(term.At(col, 1).bg, 40) << c.name << " beside the screen";
    }
    // A first glyph on a background of its own: the clear stays black.
    Screen blue;
    blue.Write(1, 1, "TALQUIRE", 0x1F);
    FrameRenderer renderer;
    EXPECT_EQ(renderer.Render(blue.View()).rfind("\033[0;97;40m\033[2J\033[?25l\033[H\033[44mTALQUIRE", 0), 0u);
}

TEST(Renderer, OneChangedCellIsAllThatIsSent) {
    Screen screen;
    for (int r = 1; r <= 25; ++r) screen.Write(1, r, std::string(80, 'x'), 0x30);
    FrameRenderer renderer;
    ModelTerminal term;
    term.Apply(renderer.Render(screen.View()));
    screen.Put(40, 10, 'Y', 0x30);
    const std::string frame = renderer.Render(screen.View());
    term.Apply(frame);
    EXPECT_EQ(term.Writes(), 1);
    EXPECT_EQ(frame, "\033[10;40HY");
    ExpectShows(term, screen);
}

TEST(Renderer, DataBytesNeverReachTheTerminalRaw) {
    Screen screen;
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) screen.Put(c, r, static_cast<std::uint8_t>((r * 80 + c) % 32), 0x07);
    screen.Put(1, 1, 27, 0x07);
    screen.Put(2, 1, 127, 0x07);
    FrameRenderer renderer;
    const std::string frame = renderer.Render(screen.View());
    // Every ESC in the frame starts one of the renderer's own CSI sequences.
    for (std::size_t at = frame.find('\033'); at != std::string::npos; at = frame.find('\033', at + 1))
        ASSERT_EQ(frame[at + 1], '[') << at;
    ModelTerminal term;
    term.Apply(frame);
    EXPECT_EQ(term.At(1, 1).glyph, "\xE2\x86\x90");
    EXPECT_EQ(term.At(2, 1).glyph, "\xE2\x8C\x82");
    ExpectShows(term, screen);
}

// Frames for a screen that is already drawn, with the cursor position
// unknown at the start.
std::string FrameAfter(Screen& screen, const std::function<void(Screen&)>& change) {
    FrameRenderer renderer;
    renderer.Render(screen.View());
    renderer.ForgetCursorAndPen();
    change(screen);
    std::string frame = renderer.Render(screen.View());
    // Cursor visibility and pen were forgotten too: drop the sequences that
    // settle them, leaving the moves and the cells.
    for (const std::string settle : {"\033[?25l", "\033[0;37;40m"}) {
        const auto at = frame.find(settle);
        if (at != std::string::npos) frame.erase(at, settle.size());
    }
    return frame;
}

TEST(Renderer, ColourAttributes) {
    struct Case {
        std::uint8_t attr;
        const char* sgr;
    };
    const Case cases[] = {
        {0x1E, "\033[0;93;44m"},  // yellow on blue
        {0x4F, "\033[0;97;41m"},  // white on red
        {0x71, "\033[0;34;47m"},  // blue on light grey
        {0x8C, "\033[0;91;40;5m"},  // blinking light red
        {0x06, "\033[0;33;40m"},  // brown
        {0x08, "\033[0;90;40m"},  // dark grey
    };
    for (const auto& c : cases) {
        Screen screen;
        FrameRenderer renderer;
        renderer.Render(screen.View());
        renderer.ForgetCursorAndPen();
        screen.Put(5, 5, 'A', c.attr);
        EXPECT_EQ(renderer.Render(screen.View()), std::string("\033[?25l\033[5;5H") + c.sgr + "A") << int(c.attr);
    }
}

TEST(Renderer, OnlyChangedPenParametersAreSent) {
    Screen screen;
    screen.Write(1, 1, "ab", 0x17);
    screen.Write(3, 1, "cd", 0x1E);
    screen.Write(5, 1, "ef", 0x4E);
    screen.Write(7, 1, "gh", 0xCE);
    FrameRenderer renderer;
    const std::string frame = renderer.Render(screen.View());
    EXPECT_NE(frame.find("ab\033[93mcd\033[41mef\033[5mgh"), std::string::npos) << frame;
}

TEST(Renderer, MonochromeAttributes) {
    struct Case {
        std::uint8_t ch, attr;
        const char* expected;
    };
    const Case cases[] = {
        {'A', 0x07, "A"},
        {'A', 0x0F, "\033[1mA"},
        {'A', 0x01, "\033[4mA"},
        {'A', 0x09, "\033[1;4mA"},
        {'A', 0x70, "\033[7mA"},
        {'A', 0x00, ""},       // invisible: stays the blank it was
        {'A', 0x08, ""},
        {'A', 0x88, ""},
        {'A', 0x87, "A"},      // no blink on a monochrome screen
    };
    for (const auto& c : cases) {
        Screen screen;
        screen.colour = false;
        FrameRenderer renderer;
        renderer.Render(screen.View());
        screen.Put(5, 5, c.ch, c.attr);
        std::string frame = renderer.Render(screen.View());
        const std::string move = "\033[5;5H";
        if (frame.rfind(move, 0) == 0) frame.erase(0, move.size());
        EXPECT_EQ(frame, c.expected) << int(c.attr);
    }
}

TEST(Renderer, CheapestCursorMoves) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> cells;  // changed cells, in screen order
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"absolute when unknown", {{10, 5}}, "\033[5;10H*"},
        {"short gap written through", {{10, 5}, {14, 5}}, "\033[5;10H*...*"},
        {"long gap skipped", {{10, 5}, {30, 5}}, "\033[5;10H*\033[30G*"},
        {"back and down", {{10, 5}, {10, 6}}, "\033[5;10H*\b\n*"},
        {"carriage return and line feed", {{70, 5}, {1, 6}}, "\033[5;70H*\r\n*"},
        {"column after the last one", {{80, 5}, {3, 6}}, "\033[5;80H*\033[3G\n*"},
        {"far down", {{1, 1}, {1, 20}}, "\033[H*\033[20H*"},
        {"to the top row", {{30, 1}}, "\033[;30H*"},
    };
    for (const auto& c : cases) {
        Screen screen;
        screen.Fill('.', 0x07);
        const std::string frame = FrameAfter(screen, [&](Screen& s) {
            for (auto [col, row] : c.cells) s.Put(col, row, '*', 0x07);
        });
        EXPECT_EQ(frame, c.expected) << c.name;
    }
    // ANSI.SYS and its kin are not known to take an empty parameter.
    Screen screen;
    screen.Fill('.', 0x07);
    FrameRenderer bbs(platform::terminal::AnsiBbsDescription());
    bbs.Render(screen.View());
    screen.Put(30, 1, '*', 0x07);
    EXPECT_NE(bbs.Render(screen.View()).find("\033[1;30H*"), std::string::npos);
}

TEST(Renderer, BlankTailsAreErased) {
    Screen screen;
    screen.Write(1, 3, std::string(80, 'x'), 0x70);
    FrameRenderer renderer;
    ModelTerminal term;
    term.Apply(renderer.Render(screen.View()));
    screen.Write(1, 3, "Name" + std::string(76, ' '), 0x70);
    const std::string frame = renderer.Render(screen.View());
    term.Apply(frame);
    EXPECT_NE(frame.find("\033[76X"), std::string::npos) << frame;
    EXPECT_LT(frame.size(), 20u);
    ExpectShows(term, screen);
}

TEST(Renderer, BellsAndCursorVisibility) {
    Screen screen;
    FrameRenderer renderer;
    renderer.Render(screen.View());
    screen.bells = 2;
    EXPECT_EQ(renderer.Render(screen.View()), "\a\a");
    screen.bells = 0;
    screen.cursorVisible = true;
    screen.cursorColumn = 1;
    screen.cursorRow = 25;
    EXPECT_EQ(renderer.Render(screen.View()), "\033[25H\033[?25h");
    screen.cursorVisible = false;
    screen.cursorColumn = 40;
    EXPECT_EQ(renderer.Render(screen.View()), "\033[?25l") << "a hidden cursor is not moved";
}

TEST(Renderer, InvalidateRepaintsEverything) {
    Screen screen;
    screen.Write(1, 1, "abc", 0x07);
    FrameRenderer renderer;
    renderer.Render(screen.View());
    renderer.Invalidate();
    ModelTerminal term;
    term.Apply("\033[31mgarbage");
    term.Apply(renderer.Render(screen.View()));
    ExpectShows(term, screen);
}

TEST(Renderer, RepeatShortensRunsOfOneGlyph) {
    Screen screen;
    screen.Fill(177, 0x07);  // the shaded backdrop, three bytes a cell
    screen.Write(30, 10, "Select A State", 0x1F);
    FrameRenderer plain, repeating;
    repeating.SetRepeat(true);
    const std::string without = plain.Render(screen.View());
    const std::string with = repeating.Render(screen.View());
    EXPECT_EQ(without.find("b"), std::string::npos) << "REP only when asked for";
    EXPECT_LT(with.size() * 5, without.size()) << with.size() << " against " << without.size();
    ModelTerminal term;
    term.Apply(with);
    EXPECT_GT(term.Repeats(), 0);
    ExpectShows(term, screen);

    // Two cells of an ASCII glyph are cheaper written than repeated.
    screen.Write(1, 1, "xx", 0x07);
    const std::string pair = repeating.Render(screen.View());
    EXPECT_EQ(pair, "\033[Hxx");
    term.Apply(pair);
    // The run goes on to its last changed cell; the unchanged one inside it is
    // written again, the unchanged ones after it are left alone.
    screen.Put(10, 2, '=', 0x07);
    term.Apply(repeating.Render(screen.View()));
    screen.Write(1, 2, std::string(20, '='), 0x07);
    screen.Put(21, 2, '=', 0x07);
    for (int c = 22; c <= 30; ++c) screen.Put(c, 2, 177, 0x07);
    const std::string run = repeating.Render(screen.View());
    term.Apply(run);
    EXPECT_NE(run.find("=\033[20b"), std::string::npos) << run;
    ExpectShows(term, screen);
}

TEST(Renderer, UnchangedScreenAfterForgettingTheCursorStillSettlesIt) {
    Screen screen;
    screen.cursorVisible = true;
    screen.cursorColumn = 7;
    screen.cursorRow = 4;
    FrameRenderer renderer;
    ModelTerminal term;
    term.Apply(renderer.Render(screen.View()));
    EXPECT_EQ(renderer.Render(screen.View()), "");
    // The restore sequence moved the cursor behind the renderer's back.
    term.Apply("\033[25H\033[0m");
    renderer.ForgetCursorAndPen();
    term.Apply(renderer.Render(screen.View()));
    ExpectShows(term, screen);
    // Placing a hidden cursor for the last frame is a change of its own.
    screen.cursorVisible = false;
    screen.cursorColumn = 9;
    term.Apply(renderer.Render(screen.View()));
    EXPECT_EQ(term.CursorColumn(), 7) << "a hidden cursor is not moved";
    std::string last;
    renderer.Render(screen.View(), last, true);
    term.Apply(last);
    EXPECT_EQ(term.CursorColumn(), 9);
}

// ---------------------------------------------------------------------------
// The BBS dialect, read back by a terminal that behaves as SyncTERM's CTerm
// documents: bytes are cells, the cursor moves on as soon as the last column
// is written (scrolling on the bottom row) unless auto-wrap is off, and SGR
// 30-37 leave the bright bit alone; EL and ED fill with the current
// attribute. Anything outside what ANSI.SYS knows (plus cursor visibility
// and auto-wrap) is a failure.

class BbsTerminal {
public:
    struct Cell {
        std::uint8_t byte = ' ';
        int fg = 7, bg = 0;  // CGA colours
        bool blink = false;
    };

    void Apply(const std::string& bytes) {
        for (std::size_t i = 0; i < bytes.size();) {
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            if (b == 0x1B) {
                i = Sequence(bytes, i);
                continue;
            }
            if (b == '\r') x_ = 0;
            else if (b == '\n') LineFeed();
            else if (b == '\b') x_ = x_ > 0 ? x_ - 1 : 0;
            else if (b == '\a') ++bells_;
            else if (b < 0x20 || b == 0x7F) ADD_FAILURE() << "control byte " << int(b) << " at " << i;
            else Put(b);
            ++i;
        }
    }
    const Cell& At(int column, int row) const { return cells_[static_cast<std::size_t>((row - 1) * ScreenWidth + column - 1)]; }
    int Scrolls() const { return scrolls_; }
    int Erases() const { return erases_; }
    bool Wrap() const { return wrap_; }
    int CursorColumn() const { return x_ + 1; }
    int CursorRow() const { return y_ + 1; }
    const std::vector<int>& SgrSeen() const { return sgrSeen_; }

private:
    void LineFeed() {
        if (y_ < ScreenHeight - 1) ++y_;
        else ++scrolls_;
    }
    void Put(std::uint8_t b) {
        Cell& c = cells_[static_cast<std::size_t>(y_ * ScreenWidth + x_)];
        c = {b, fg_ + (bright_ ? 8 : 0), bg_, blink_};
        if (x_ < ScreenWidth - 1) {
            ++x_;
        } else if (wrap_) {
            x_ = 0;
            LineFeed();
        }
    }
    std::size_t Sequence(const std::string& s, std::size_t i) {
        if (i + 1 >= s.size() || s[i + 1] != '[') {
            ADD_FAILURE() << "ESC not starting a CSI at " << i;
            return i + 1;
        }
        std::size_t j = i + 2;
        const bool isPrivate = j < s.size() && s[j] == '?';
        if (isPrivate) ++j;
        std::vector<int> params;
        int value = -1;
        for (; j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';'); ++j) {
            if (s[j] == ';') params.push_back(value < 0 ? 0 : value), value = -1;
            else value = (value < 0 ? 0 : value * 10) + (s[j] - '0');
        }
        params.push_back(value);
        if (j >= s.size()) {
            ADD_FAILURE() << "unfinished sequence";
            return s.size();
        }
        const char final = s[j];
        const int n = params[0] > 0 ? params[0] : 1;
        if (isPrivate) {
            if ((final == 'h' || final == 'l') && params.size() == 1 && (params[0] == 25 || params[0] == 7)) {
                if (params[0] == 7) wrap_ = final == 'h';
            } else {
                ADD_FAILURE() << "private sequence " << params[0] << final;
            }
            return j + 1;
        }
        switch (final) {
        case 'H':
            y_ = (params[0] > 0 ? params[0] : 1) - 1;
            x_ = (params.size() > 1 && params[1] > 0 ? params[1] : 1) - 1;
            break;
        case 'A': y_ = std::max(0, y_ - n); break;
        case 'B': y_ = std::min(ScreenHeight - 1, y_ + n); break;
        case 'C': x_ = std::min(ScreenWidth - 1, x_ + n); break;
        case 'D': x_ = std::max(0, x_ - n); break;
        case 'J':
            EXPECT_EQ(params[0], 2);
            for (auto& c : cells_) c = Cell{}, c.bg = bg_;
            x_ = y_ = 0;
            break;
        case 'K':  // the rest of the row, in the current attribute; the cursor stays
            EXPECT_LT(params[0], 1) << "only EL 0 is sent";
            for (int x = x_; x < ScreenWidth; ++x) cells_[static_cast<std::size_t>(y_ * ScreenWidth + x)] = {' ', fg_ + (bright_ ? 8 : 0), bg_, blink_};
            ++erases_;
            break;
        case 'm':
            for (int v : params) Sgr(v < 0 ? 0 : v);
            break;
        default: ADD_FAILURE() << "sequence " << final << " is not ANSI-BBS";
        }
        return j + 1;
    }
    void Sgr(int v) {
        sgrSeen_.push_back(v);
        static constexpr int AnsiToCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        if (v == 0) fg_ = 7, bg_ = 0, bright_ = false, blink_ = false;
        else if (v == 1) bright_ = true;
        else if (v == 5) blink_ = true;
        else if (v >= 30 && v <= 37) fg_ = AnsiToCga[v - 30];
        else if (v >= 40 && v <= 47) bg_ = AnsiToCga[v - 40];
        else ADD_FAILURE() << "SGR " << v << " is not ANSI-BBS";
    }

    std::array<Cell, ScreenWidth * ScreenHeight> cells_{};
    int x_ = 0, y_ = 0;
    int fg_ = 7, bg_ = 0;
    bool bright_ = false, blink_ = false, wrap_ = true;
    int bells_ = 0, scrolls_ = 0, erases_ = 0;
    std::vector<int> sgrSeen_;
};

void ExpectBbsShows(const BbsTerminal& term, const Screen& screen) {
    for (int r = 1; r <= ScreenHeight; ++r) {
        for (int c = 1; c <= ScreenWidth; ++c) {
            const auto& cell = term.At(c, r);
            const std::uint8_t ch = screen.Ch(c, r) == 0 ? ' ' : screen.Ch(c, r);
            const std::uint8_t attr = screen.Attr(c, r);
            ASSERT_EQ(cell.byte, format::Cp437SafeByte(ch)) << c << "," << r;
            ASSERT_EQ(cell.bg, (attr >> 4) & 7) << c << "," << r;
            if (ch != ' ') {
                ASSERT_EQ(cell.fg, attr & 0x0F) << c << "," << r;
                ASSERT_EQ(cell.blink, (attr & 0x80) != 0) << c << "," << r;
            }
        }
    }
    ASSERT_EQ(term.Scrolls(), 0);
    if (screen.cursorVisible) {
        EXPECT_EQ(term.CursorColumn(), screen.cursorColumn);
        EXPECT_EQ(term.CursorRow(), screen.cursorRow);
    }
}

using platform::terminal::AnsiBbsDescription;

TEST(RendererBbs, EveryByteGoesOutAsItselfOrAPrintableLookAlike) {
    Screen screen;
    for (int b = 0; b < 256; ++b) screen.Put(b % 64 + 1, b / 64 + 1, static_cast<std::uint8_t>(b), 0x07);
    screen.Write(1, 6, "\xC9\xCD\xBB\xBA\xC8\xBC\xB0\xB1\xB2\xDB\xFE", 0x1F);
    FrameRenderer renderer(AnsiBbsDescription());
    const std::string frame = renderer.Render(screen.View());
    EXPECT_NE(frame.find("\xC9\xCD\xBB\xBA\xC8\xBC\xB0\xB1\xB2\xDB\xFE"), std::string::npos);
    BbsTerminal term;
    term.Apply(frame);
    ExpectBbsShows(term, screen);
}

TEST(RendererBbs, ColourAttributes) {
    struct Case {
        std::uint8_t attr;
        const char* sgr;
    };
    const Case cases[] = {
        {0x07, "\033[0;37;40m"},      // light grey
        {0x1E, "\033[0;33;44;1m"},    // yellow on blue: brown made bright
        {0x4F, "\033[0;37;41;1m"},    // white on red
        {0x08, "\033[0;30;40;1m"},    // dark grey
        {0x8C, "\033[0;31;40;1;5m"},  // blinking light red
        {0xF1, "\033[0;34;47;5m"},    // blinking blue on light grey
    };
    for (const auto& c : cases) {
        Screen screen;
        FrameRenderer renderer(AnsiBbsDescription());
        renderer.Render(screen.View());
        renderer.ForgetCursorAndPen();
        screen.Put(5, 5, 'A', c.attr);
        EXPECT_EQ(renderer.Render(screen.View()), std::string("\033[?25l\033[5;5H") + c.sgr + "A") << int(c.attr);
    }
}

TEST(RendererBbs, BrightAndBlinkGoOffOnlyThroughAReset) {
    Screen screen;
    screen.Write(1, 1, "ab", 0x17);
    screen.Write(3, 1, "cd", 0x1F);  // bright on: just SGR 1
    screen.Write(5, 1, "ef", 0x9F);  // blink on: just SGR 5
    screen.Write(7, 1, "gh", 0x1F);  // blink off: reset, and bright again
    screen.Write(9, 1, "ij", 0x17);  // bright off: reset
    FrameRenderer renderer(AnsiBbsDescription());
    const std::string frame = renderer.Render(screen.View());
    EXPECT_NE(frame.find("ab\033[1mcd\033[5mef\033[0;37;44;1mgh\033[0;37;44mij"), std::string::npos) << frame;
}

// A field's row as the entry screen has it: the value and the blanks after
// it in the field's background. Where the rest of the row is blanks to be
// drawn, EL erases them; in a colour other than black only on a terminal
// known to be as wide as the screen, since EL erases to its own edge.
TEST(RendererBbs, RowTailsAreErasedWhereThatIsCheaper) {
    Screen screen;
    screen.Fill(177, 0x07);
    FrameRenderer bbs(AnsiBbsDescription());
    BbsTerminal term;
    term.Apply(bbs.Render(screen.View()));
    screen.Write(1, 3, std::string(10, ' '), 0x07);
    screen.Write(11, 3, "Status ", 0x0E);
    screen.Write(18, 3, "[", 0x73);
    screen.Write(19, 3, "Active" + std::string(55, ' '), 0x70);
    screen.Write(80, 3, "]", 0x7B);
    for (int width : {0, 100, 80}) {
        SCOPED_TRACE("reported width " + std::to_string(width));
        FrameRenderer renderer(AnsiBbsDescription());
        BbsTerminal drawn = term;
        Screen before;
        before.Fill(177, 0x07);
        renderer.Render(before.View());
        PcScreenView view = screen.View();
        view.reportedColumns = width;
        const std::string frame = renderer.Render(view);
        drawn.Apply(frame);
        ExpectBbsShows(drawn, screen);
        EXPECT_EQ(frame.rfind("\033[3H\033[K\033[10C", 0), 0u) << "the black blanks erased: " << frame;
        EXPECT_EQ(frame.find("\033[K[\033[30mActive\033[55C") != std::string::npos, width == 80) << frame;
        EXPECT_EQ(frame.find("Active" + std::string(55, ' ')) != std::string::npos, width != 80) << frame;
    }
    // A blank tail already shown is left alone, and a short one is written.
    FrameRenderer renderer(AnsiBbsDescription());
    renderer.Render(screen.View());
    screen.Write(19, 3, "Closed", 0x70);
    const std::string same = renderer.Render(screen.View());
    EXPECT_EQ(same.find("\033[K"), std::string::npos) << same;
    EXPECT_TRUE(same.ends_with("Closed")) << same;
    screen.Write(19, 3, "Clos  ", 0x70);
    EXPECT_EQ(renderer.Render(screen.View()), "\b\b  ");
}

// Every attribute, reached from pens with and without bright and blink:
// bright only by SGR 1, blink only by 5, never 90-97 or 22/25.
TEST(RendererBbs, EveryAttributeFromEveryKindOfPen) {
    for (int from : {0x07, 0x0F, 0x87, 0x8F, 0x70, 0xF8}) {
        for (int to = 0; to < 256; ++to) {
            Screen screen;
            screen.Put(10, 5, 'A', static_cast<std::uint8_t>(from));
            screen.Put(11, 5, 'B', static_cast<std::uint8_t>(to));
            FrameRenderer renderer(AnsiBbsDescription());
            BbsTerminal term;
            term.Apply(renderer.Render(screen.View()));
            ExpectBbsShows(term, screen);
            for (int v : term.SgrSeen()) {
                ASSERT_FALSE(v >= 90 && v <= 97) << from << " -> " << to;
                ASSERT_TRUE(v != 22 && v != 25 && v != 39 && v != 49) << from << " -> " << to;
            }
            if (HasFatalFailure()) return;
        }
    }
}

TEST(RendererBbs, RandomChangesLeaveTheTerminalShowingThePcScreen) {
    std::mt19937 random(4242);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Screen screen;
    BbsTerminal term;
    FrameRenderer renderer(AnsiBbsDescription());
    for (int frame = 0; frame < 300; ++frame) {
        ChangeAtRandom(screen, pick, RandomReach{.edges = true, .textAttributes = 256});
        term.Apply(renderer.Render(screen.View()));
        ExpectBbsShows(term, screen);
        if (HasFatalFailure() || HasFailure()) return;
    }
    EXPECT_FALSE(term.Wrap()) << "auto-wrap left on";
    EXPECT_GT(term.Erases(), 0) << "the changes exercised EL";
}

// ---------------------------------------------------------------------------
// What the descriptions change.

using platform::terminal::ChooseTerminalDescription;
using platform::terminal::EscapeTelnetOutput;
using platform::terminal::GlyphSet;
using platform::terminal::TerminalCharset;
using platform::terminal::TerminalDescription;
using platform::terminal::TerminalFacts;
using platform::terminal::XtermDescription;

TerminalDescription DoorDescription(TerminalCharset charset, bool telnet = false) {
    TerminalFacts facts;
    facts.charset = {charset, true};
    facts.doorLink = true;
    facts.telnet = telnet;
    return ChooseTerminalDescription(facts);
}

TEST(Renderer, WritingOnPastTheLastColumnOfAnEightyColumnTerminal) {
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "mono");
        std::mt19937 random(777);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        Screen screen;
        screen.colour = colour;
        screen.terminalColumns = 80;
        ModelTerminal term(80, 25);
        FrameRenderer renderer;
        for (int frame = 0; frame < 300; ++frame) {
            ChangeAtRandom(screen, pick, RandomReach{.edges = true});
            term.Apply(renderer.Render(screen.View()));
            ExpectShows(term, screen);
            if (HasFatalFailure() || HasFailure()) return;
        }
    }
    // Whole rows follow each other without a move between them.
    Screen screen;
    screen.terminalColumns = 80;
    FrameRenderer renderer;
    renderer.Render(screen.View());
    screen.Write(1, 3, std::string(80, 'x') + std::string(80, 'y'), 0x07);
    EXPECT_EQ(renderer.Render(screen.View()), "\033[3H\033[37m" + std::string(80, 'x') + std::string(80, 'y'));
}

TEST(Renderer, WithoutBackgroundEraseColouredBlanksAreWritten) {
    // GNU screen's default: ECH there, but erased cells in the terminal's
    // own colours (TERM=screen.xterm-256color says just that).
    TerminalDescription noBce = XtermDescription();
    noBce.backgroundErase = false;
    std::mt19937 random(99);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Screen screen;
    ModelTerminal term(80, 25, false);
    FrameRenderer renderer(noBce);
    for (int frame = 0; frame < 300; ++frame) {
        ChangeAtRandom(screen, pick, RandomReach{.edges = true});
        const std::string bytes = renderer.Render(screen.View());
        term.Apply(bytes);
        ExpectShows(term, screen);
        if (HasFatalFailure() || HasFailure()) return;
    }
    // A monochrome blank is in the terminal's own colours anyway: erased.
    Screen mono;
    mono.colour = false;
    mono.Write(1, 3, std::string(80, 'x'), 0x07);
    FrameRenderer monoRenderer(noBce);
    monoRenderer.Render(mono.View());
    mono.Write(1, 3, "Name" + std::string(76, ' '), 0x07);
    EXPECT_NE(monoRenderer.Render(mono.View()).find("\033[76X"), std::string::npos);
}

// On a terminal exactly as big as the screen and without background
// erase, a redraw clears nothing and leaves the pen unknown: the first cell
// sets it, even where it looks like the last cell the old screen's pen drew
// (a monochrome frame's normal text, then black on black in colour).
TEST(Renderer, ARedrawThatClearsNothingSetsThePenAtItsFirstCell) {
    TerminalDescription noBce = XtermDescription();
    noBce.backgroundErase = false;
    Screen screen;
    screen.terminalColumns = 80;
    screen.terminalRows = 25;
    screen.colour = false;
    screen.Fill('x', 0x07);
    ModelTerminal term(80, 25, false);
    FrameRenderer renderer(noBce);
    term.Apply(renderer.Render(screen.View()));
    ExpectShows(term, screen, true);
    screen.colour = true;
    screen.Fill('x', 0x00);
    const std::string frame = renderer.Render(screen.View());
    EXPECT_LT(frame.find("\033[0;30;40m"), frame.find('x')) << frame.substr(0, 40);
    term.Apply(frame);
    ExpectShows(term, screen, true);
}

// A BBS that relays the door's output may turn LF into CR LF, or CR into
// CR NUL: the frames must mean the same whether it does or not.
std::string ThroughRelay(const std::string& bytes, char from, std::string_view to) {
    std::string out;
    for (char c : bytes) {
        if (c == from) out += to;
        else out += c;
    }
    return out;
}

TEST(RendererBbs, DoorOutputMeansTheSameThroughARelay) {
    const std::pair<char, std::string_view> relays[] = {{'\n', "\r\n"}, {'\r', std::string_view("\r\0", 2)}};
    for (const auto& [from, to] : relays) {
        SCOPED_TRACE(from == '\n' ? "LF to CR LF" : "CR to CR NUL");
        std::mt19937 random(4242);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        Screen screen;
        BbsTerminal term;
        FrameRenderer renderer(DoorDescription(TerminalCharset::Cp437));
        for (int frame = 0; frame < 300; ++frame) {
            ChangeAtRandom(screen, pick, RandomReach{.edges = true, .textAttributes = 256});
            term.Apply(ThroughRelay(renderer.Render(screen.View()), from, to));
            ExpectBbsShows(term, screen);
            if (HasFatalFailure() || HasFailure()) return;
        }
        // A UTF-8 terminal on a door link, on an 80-column screen.
        Screen wide;
        wide.terminalColumns = 80;
        ModelTerminal model;
        FrameRenderer utf8(DoorDescription(TerminalCharset::Utf8));
        for (int frame = 0; frame < 300; ++frame) {
            ChangeAtRandom(wide, pick, RandomReach{.edges = true});
            model.Apply(ThroughRelay(utf8.Render(wide.View()), from, to));
            ExpectShows(model, wide);
            if (HasFatalFailure() || HasFailure()) return;
        }
    }
}

TEST(RendererBbs, TelnetCountsTheDoubledCommandByte) {
    // Three cells of byte 255 between two changes: six bytes once doubled,
    // more than the move over them.
    Screen screen;
    for (int c = 11; c <= 13; ++c) screen.Put(c, 5, 255, 0x07);
    FrameRenderer plain(DoorDescription(TerminalCharset::Cp437)), telnet(DoorDescription(TerminalCharset::Cp437, true));
    for (FrameRenderer* r : {&plain, &telnet}) r->Render(screen.View());
    screen.Put(10, 5, 'a', 0x07);
    screen.Put(14, 5, 'b', 0x07);
    EXPECT_NE(plain.Render(screen.View()).find("a\xFF\xFF\xFF" "b"), std::string::npos) << "written through";
    std::string frame = telnet.Render(screen.View());
    EXPECT_NE(frame.find("a\033[3Cb"), std::string::npos) << frame;
    // On the link every 255 is doubled, so that the caller's telnet reads it
    // as the glyph and not as a command.
    std::string bytes = "\xFF\xFA\x1B[m\xFF";
    EscapeTelnetOutput(bytes);
    EXPECT_EQ(bytes, "\xFF\xFF\xFA\x1B[m\xFF\xFF");
}

TEST(Renderer, MonochromeKeepsEveryHighlightVisible) {
    struct Case {
        const char* what;
        std::uint8_t plain, highlight;
    };
    const Case cases[] = {
        {"state menu bar", 0x1F, 0x3E},      // white on blue, yellow on cyan
        {"help key name", 0x4F, 0x4E},       // white on red, yellow on red
        {"entry label and value", 0x0E, 0x70},
        {"entry label and value on cyan", 0x0E, 0x30},
        {"pick list hot letter", 0x07, 0x0F},
        {"field bracket and value", 0x7B, 0x70},
    };
    for (const auto& c : cases) {
        Screen screen;
        screen.colour = false;
        screen.Write(10, 5, "Victoria", c.plain);
        FrameRenderer renderer;
        ModelTerminal term;
        term.Apply(renderer.Render(screen.View()));
        const ModelTerminal::Cell before = term.At(10, 5);
        screen.Write(10, 5, "Victoria", c.highlight);
        const std::string frame = renderer.Render(screen.View());
        EXPECT_FALSE(frame.empty()) << c.what;
        term.Apply(frame);
        const ModelTerminal::Cell& after = term.At(10, 5);
        EXPECT_TRUE(before.bold != after.bold || before.underline != after.underline || before.reverse != after.reverse)
            << c.what;
        ExpectShows(term, screen);
    }
}

// The terminal's G0 followed through the VT100 shifts, its line-drawing
// characters read back as the glyphs they draw.
std::string ReadLineDrawing(const std::string& frame) {
    static const std::pair<char, const char*> glyphs[] = {
        {'j', "\u2518"}, {'k', "\u2510"}, {'l', "\u250C"}, {'m', "\u2514"}, {'n', "\u253C"}, {'q', "\u2500"},
        {'t', "\u251C"}, {'u', "\u2524"}, {'v', "\u2534"}, {'w', "\u252C"}, {'x', "\u2502"}, {'a', "\u2592"}};
    std::string shown;
    bool lineDrawing = false;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        if (frame.compare(i, 3, "\033(0") == 0 || frame.compare(i, 3, "\033(B") == 0) {
            lineDrawing = frame[i + 2] == '0';
            i += 2;
        } else if (frame[i] == '\033') {
            while (i < frame.size() && !(frame[i] >= '@' && frame[i] <= '~' && frame[i] != '[')) ++i;
        } else if (lineDrawing && frame[i] >= '_') {
            const char* glyph = "?";
            for (const auto& [c, g] : glyphs)
                if (c == frame[i]) glyph = g;
            shown += glyph;
        } else {
            shown += frame[i];
        }
    }
    EXPECT_FALSE(lineDrawing) << "the frame leaves the line-drawing set on";
    return shown;
}

TEST(Renderer, LineDrawingAndAsciiForATerminalThatIsNotUtf8) {
    TerminalFacts facts;
    facts.term = "xterm";
    facts.utf8Locale = false;
    const TerminalDescription ascii = ChooseTerminalDescription(facts);
    ASSERT_EQ(ascii.glyphs, GlyphSet::AsciiLineDrawing);
    Screen screen;
    screen.Write(1, 1, "\xC9\xCD\xB5Select\xC6\xCD\xBB", 0x1F);
    screen.Write(1, 2, "\xB3\xB0\xB1\xB2\xDB \x82t\x82 \xFE\x10\xC4\xC4", 0x1F);
    FrameRenderer renderer(ascii);
    const std::string frame = renderer.Render(screen.View());
    for (char c : frame) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte that is not ASCII";
    const std::string shown = ReadLineDrawing(frame);
    EXPECT_NE(shown.find("\u250C\u2500\u2524Select\u251C\u2500\u2510"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\u2502\u2592\u2592\u2592# ete *>\u2500\u2500"), std::string::npos) << shown;
}

TEST(Renderer, LineDrawingOnAUtf8TerminalThatHasIt) {
    TerminalDescription xterm = XtermDescription();
    xterm.lineDrawingInUtf8 = true;
    xterm.lineDrawing = platform::terminal::Vt100LineDrawing();
    // Random screens read back right, with the set on and off as it goes.
    std::mt19937 random(2024);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Screen screen;
    screen.terminalColumns = 80;
    ModelTerminal term;
    FrameRenderer renderer(xterm);
    for (int frame = 0; frame < 300; ++frame) {
        ChangeAtRandom(screen, pick, RandomReach{.edges = true});
        if (frame % 7 == 0) screen.Write(pick(40) + 1, pick(25) + 1, std::string(pick(30), '\xC4') + "\xB4Name\xC3", 0x1F);
        term.Apply(renderer.Render(screen.View()));
        ExpectShows(term, screen);
        if (HasFatalFailure() || HasFailure()) return;
    }
    // A long run shifts into the set, text that the set would change shifts
    // out again; a short run stays UTF-8, the shifts costing more than they
    // save; a frame never ends in the set.
    Screen rules;
    FrameRenderer fresh(xterm);
    fresh.Render(rules.View());
    rules.Write(1, 2, std::string(10, '\xC4') + "ab" + std::string(3, '\xC4') + "AB" + std::string(8, '\xC4'), 0x0B);
    const std::string frame = fresh.Render(rules.View());
    EXPECT_NE(frame.find("\033(0qqqqqqqqqq\033(Bab\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80" "AB\033(0qqqqqqqq\033(B"),
              std::string::npos)
        << frame;
}

// Text beside lines and corners on the terminals whose line-drawing set
// draws more than VT100's characters (their own entries' acsc says which):
// nothing written while the set is selected may be one of them.
TEST(Renderer, TextBesideLinesReadsAsTextWhereTheLineDrawingSetDrawsMore) {
    Screen screen;
    const std::string rule(12, '\xC4');
    screen.Write(1, 2, rule + "BBS 01 of 03" + rule + "+,-.0 ABCDEFG" + rule, 0x1B);
    screen.Write(1, 5, "\xB3" + rule + "Capital Territory" + rule + "\xB3", 0x1F);
    screen.Write(1, 9, "\xDA" + rule + "Apple Isle Archive" + rule + "\xBF", 0x30);
    screen.Write(1, 25, rule + "F1:Help" + rule + "Esc - Quit" + rule, 0x70);
    for (const char* name : {"st", "rxvt-unicode", "kitty"}) {
        const testing_support::TerminalModel& model = testing_support::TerminalModelNamed(name);
        for (bool utf8 : {true, false}) {
            SCOPED_TRACE(std::string(name) + (utf8 ? " in UTF-8" : " in ASCII"));
            platform::terminal::TerminfoEntry entry;
            entry.cursorAddress = "\033[%i%p1%d;%p2%dH";
            entry.acsChars = std::string(model.acsc);
            TerminalFacts facts;
            facts.term = model.term;
            facts.utf8Locale = utf8;
            facts.entry = entry;
            const TerminalDescription d = ChooseTerminalDescription(facts);
            if (utf8) {
                ASSERT_TRUE(d.lineDrawingInUtf8) << "the set is used in UTF-8";
            } else {
                ASSERT_EQ(d.glyphs, GlyphSet::AsciiLineDrawing);
            }
            testing_support::TerminalBehaviour behaviour = model.behaviour;
            behaviour.utf8 = utf8;
            ModelTerminal term(80, 25, behaviour);
            FrameRenderer renderer(d);
            term.Apply(renderer.Render(screen.View()));
            ExpectShows(term, screen, utf8);
            // A frame that changes only the counter and the key names.
            Screen next = screen;
            next.Write(13, 2, "BBS 02 of 03", 0x1B);
            next.Write(13, 25, "F2:Menu", 0x70);
            term.Apply(renderer.Render(next.View()));
            ExpectShows(term, next, utf8);
        }
    }
}

}  // namespace
