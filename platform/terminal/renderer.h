#pragma once
// The presenter's frame differ. It remembers what it believes the terminal
// shows (cells, cursor, pen, cursor visibility) and, given what the
// emulated PC now has, produces the bytes of one frame: only the cells that
// changed, with the cheapest cursor moves and attribute changes it can find.
// An unchanged screen gives no bytes at all.
//
// Colour screens draw the 16 CGA colours (bright foregrounds as 90-97,
// blink as SGR 5); a monochrome screen draws the MDA's normal, bright,
// underline, reverse and invisible attributes with bold, underline and
// reverse. Every cell's byte goes out as its CP437 glyph.
//
// A BBS terminal (SyncTERM and its kin, with the PC font) is spoken to in
// its own dialect: each cell's byte as itself, the control bytes as safe
// look-alikes, bright as SGR 1 with 30-37, and SGR 0 wherever bright or
// blink must go off. Its cursor moves on to the next line as soon as the
// last column is written, so auto-wrap is switched off and the cursor's
// place after the last column is never trusted.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/video_memory.h"

namespace platform::terminal {

// What the emulated PC shows now.
struct PcScreenView {
    const VideoBytes* cells = nullptr;
    int cursorColumn = 1;  // screen position, 1-based
    int cursorRow = 1;
    bool cursorVisible = true;
    int bells = 0;  // bells rung since the last frame
    bool colour = true;
};

enum class RenderDialect : std::uint8_t {
    Xterm,    // UTF-8 glyphs, xterm's colours and moves
    AnsiBbs,  // CP437 bytes, ANSI-BBS colours, the moves and erases ANSI.SYS knows
};

// What the first frame of a BBS terminal switches off (the restore in tty.cpp
// switches it back on).
inline constexpr std::string_view BbsAutoWrapOff = "\033[?7l";

// The SGR parameters of a CGA colour.
int ForegroundSgr(int cgaColour);  // 30-37, 90-97
int BackgroundSgr(int cgaColour);  // 40-47

class FrameRenderer {
public:
    explicit FrameRenderer(RenderDialect dialect = RenderDialect::Xterm);

    // Appends the frame's bytes to out. placeCursor puts the terminal's
    // cursor where the PC's is even while it is hidden (the last frame, so
    // the shell continues there).
    void Render(const PcScreenView& now, std::string& out, bool placeCursor = false);
    std::string Render(const PcScreenView& now) {
        std::string out;
        Render(now, out);
        return out;
    }

    // The terminal's contents are unknown: the next frame clears it and
    // draws every cell.
    void Invalidate();

    // Something else wrote to the terminal (the restore sequence): cursor,
    // pen and cursor visibility are unknown, the cells are still right.
    void ForgetCursorAndPen();

    // Runs of one glyph go out as the glyph and a repeat (REP, CSI n b)
    // where that is shorter. xterm has it; many emulators do not, so it is
    // off unless asked for.
    void SetRepeat(bool on) { repeat_ = on; }

    // A cell as the terminal draws it: glyph byte and the pen it needs.
    struct Look {
        std::uint8_t character = ' ';
        std::uint8_t foreground = 0;  // CGA colour, or AnyColour for a blank
        std::uint8_t background = 0;
        bool bold = false, underline = false, blink = false, reverse = false;
        // The differ compares every cell of every frame: byte-wise, seven bytes at once.
        bool operator==(const Look& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
    };
    static_assert(std::has_unique_object_representations_v<Look>);
    static constexpr std::uint8_t AnyColour = 0xFF;

private:
    struct Pen {
        int foreground = 39;  // SGR codes; 39 and 49 the terminal's defaults
        int background = 49;
        bool bold = false, underline = false, blink = false, reverse = false;
    };

    void ClearAll(bool colour, std::string& out);
    void AppendPen(const Look& look, std::string& out);
    bool PenMatches(const Look& look) const;  // the pen draws look as it is
    std::string PenDelta(const Look& look) const;
    Pen PenFor(const Look& look) const;
    std::string BbsPenDelta(const Look& look) const;
    void AppendGlyph(std::uint8_t character, std::string& out) const;
    std::size_t GlyphSize(std::uint8_t character) const;
    bool Here(int column, int row) const { return cursorColumn_ == column && cursorRow_ == row; }
    bool CanWriteThrough(const Look& look) const;
    void WriteCell(int column, int row, const Look& look, std::string& out);

    RenderDialect dialect_;
    bool valid_ = false;
    bool repeat_ = false;
    // What the last frame was made from. A wait that finds the PC screen
    // as it was (the pick list polling for keys) needs no cell comparison.
    bool settled_ = false;
    VideoBytes settledCells_{};
    int settledColumn_ = 0, settledRow_ = 0;
    bool settledVisible_ = false, settledPlaced_ = false;
    bool colour_ = true;
    std::array<Look, ScreenWidth * ScreenHeight> shown_{};
    std::array<Look, ScreenWidth * ScreenHeight> wanted_{};
    bool penKnown_ = false;
    Pen pen_;
    int cursorColumn_ = 0;  // 0: not known (also after the last column was written)
    int cursorRow_ = 0;
    int cursorVisible_ = -1;  // -1 unknown
};

}  // namespace platform::terminal
