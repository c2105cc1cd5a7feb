#pragma once
// The presenter's frame differ. It remembers what it believes the terminal
// shows (cells, cursor, pen, cursor visibility) and, given what the
// emulated PC now has, produces the bytes of one frame: only the cells that
// changed, with the cheapest cursor moves and attribute changes the
// terminal's description allows. An unchanged screen gives no bytes at all.
//
// Colour screens draw the 16 CGA colours (bright foregrounds as 90-97, or
// as bold where the description says so; blink as SGR 5). A monochrome
// screen draws the attributes with bold, underline and reverse so that
// every highlight a colour screen shows stays visible: the MDA's own
// attributes as the MDA shows them (07h normal, 0Fh bright, 01h underline,
// 70h reverse, 00h and 08h invisible), a light background (green, cyan,
// brown, light grey) as reverse, a bright foreground as bold, and a yellow
// or brown glyph underlined.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/terminal/terminal_description.h"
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
    // The terminal's width when it is known: only a terminal exactly as wide
    // as the screen wraps a glyph written after the last column to the next
    // row, which the renderer may then use instead of a move.
    int terminalColumns = 0;
    int terminalRows = 0;  // when known: a wrap from its last row would scroll
    // Its width as far as anything says, a caller's link's report included:
    // an erase to the end of a row reaches that far, and only on a terminal
    // exactly as wide as the screen may it leave a colour there.
    int reportedColumns = 0;
};

// The SGR parameters of a CGA colour.
int ForegroundSgr(int cgaColour);  // 30-37, 90-97
int BackgroundSgr(int cgaColour);  // 40-47

// A frame's bytes as the differ builds them: in room of their own, handed
// to the caller's string when that fills and once the frame is done. An
// append is a compare and a store, without the growth code a string brings
// to each of the differ's many small appends.
class FrameBytes {
public:
    explicit FrameBytes(std::string& out) : out_(out) {}
    FrameBytes(const FrameBytes&) = delete;
    FrameBytes& operator=(const FrameBytes&) = delete;

    void Put(char c) {
        if (at_ == room_.data() + room_.size()) Flush();
        *at_++ = c;
    }
    void Put(const char* bytes, std::size_t n) {
        if (n > Left()) return PutLong(bytes, n);
        std::memcpy(at_, bytes, n);
        at_ += n;
    }
    void Put(std::string_view bytes) { Put(bytes.data(), bytes.size()); }
    // A glyph's spelling (up to three bytes), copied whole.
    void Put(const std::array<char, 3>& bytes, std::size_t n) {
        if (Left() < bytes.size()) Flush();
        std::memcpy(at_, bytes.data(), bytes.size());
        at_ += n;
    }
    void Number(int n);
    void Repeat(std::size_t n, char c) {
        if (n > Left()) return RepeatLong(n, c);
        std::memset(at_, c, n);
        at_ += n;
    }
    // Hands what is built to the string; the frame's end must.
    void Flush();

private:
    std::size_t Left() const { return static_cast<std::size_t>(room_.data() + room_.size() - at_); }
    void PutLong(const char* bytes, std::size_t n);
    void RepeatLong(std::size_t n, char c);

    std::string& out_;
    std::array<char, 4096> room_;
    char* at_ = room_.data();
};

class FrameRenderer {
public:
    explicit FrameRenderer(const TerminalDescription& description = XtermDescription());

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
    // where that is shorter, on a terminal whose description has it. Many
    // emulators that call themselves xterm do not, so it is off unless
    // asked for.
    void SetRepeat(bool on) { repeat_ = on && description_.repeat; }

    // A cell as the terminal draws it: glyph byte and the pen it needs.
    struct Look {
        std::uint8_t character = ' ';
        std::uint8_t foreground = 0;  // CGA colour, or AnyColour for a blank
        std::uint8_t background = 0;
        // The monochrome highlights share one byte: four bytes a cell keep
        // the two screens the differ walks each key small (a waking process
        // meets them cold in the cache).
        std::uint8_t bold : 1 = 0, underline : 1 = 0, blink : 1 = 0, reverse : 1 = 0;
        std::uint8_t unused : 4 = 0;
        // The differ compares every cell of every frame: byte-wise, four bytes at once.
        bool operator==(const Look& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
    };
    static_assert(sizeof(Look) == 4);
    static_assert(std::has_unique_object_representations_v<Look>);
    static constexpr std::uint8_t AnyColour = 0xFF;
    // A cell cleared by a terminal whose erase leaves its own default
    // background: no look the PC asks for is drawn that way.
    static constexpr std::uint8_t DefaultBackground = 0xFE;

private:
    struct Pen {
        int foreground = 39;  // SGR codes; 39 and 49 the terminal's defaults
        int background = 49;
        bool bold = false, underline = false, blink = false, reverse = false;
        bool operator==(const Pen&) const = default;
    };

    void ClearAll(const PcScreenView& now, FrameBytes& out);
    // Drawing one row whose cells differ from what the terminal shows, span
    // by span of changed cells: reach the span, then erase the rest of the
    // row or the blank run the cell starts, or write it and repeat the run
    // of its glyph; at the end of the frame, place the cursor.
    void DrawRow(int row, const PcScreenView& now, bool placeCursor, FrameBytes& out);
    int NextDiffering(int i, int end) const;
    bool ReachCell(int i, int column, int row, FrameBytes& out);
    bool EraseLine(int i, int column, const PcScreenView& now, FrameBytes& out);
    int WriteRun(int i, int column, int row, FrameBytes& out);
    struct TailCosts {
        std::size_t asIs = 0, erased = 0;
    };
    TailCosts WeighTail(int i, int column, const Look& blank, const Look& pen, const Look* next) const;
    const Look* NextChange(int row) const;
    int EraseRun(int i, int column, int row, const PcScreenView& now, bool placeCursor, FrameBytes& out);
    int RepeatRun(int i, int column, FrameBytes& out);
    void PlaceCursor(const PcScreenView& now, bool placeCursor, FrameBytes& out);

    // Moves: what one costs from a given place, and the cheapest from where
    // the cursor is.
    std::size_t MoveCost(int fromColumn, int fromRow, bool wrapPending, int toColumn, int toRow) const;
    void AppendMove(int toColumn, int toRow, FrameBytes& out);
    void AppendPen(const Look& look, FrameBytes& out);
    bool PenMatches(const Look& look) const;  // the pen draws look as it is
    bool AppendPenDelta(const Look& look, FrameBytes& out) const;  // false: nothing to change
    Pen PenFor(const Look& look) const { return PenAfter(penKnown_ ? pen_ : Pen{}, look); }
    Pen PenAfter(const Pen& pen, const Look& look) const;
    std::size_t DeltaSize(const Pen& now, bool known, const Pen& want) const;
    void AppendGlyph(int i, std::uint8_t character, FrameBytes& out);
    void ShiftLineDrawing(bool on, FrameBytes& out);
    int LineDrawingRun(int i) const;
    std::size_t GlyphSize(std::uint8_t character) const;
    bool Here(int column, int row) const { return cursorColumn_ == column && cursorRow_ == row; }
    void WriteCell(int column, int row, const Look& look, FrameBytes& out);
    void AfterLastColumn(int row);

    TerminalDescription description_;
    // Every byte's glyph as the description spells it, its size on the link,
    // whether it is written so whatever the line-drawing set does, and its
    // line-drawing character where that draws it exactly (0 elsewhere):
    // looked up for every cell written.
    struct Glyph {
        std::array<char, 3> bytes{};
        std::uint8_t size = 0;
    };
    std::array<Glyph, 256> glyphs_{};
    std::array<std::uint8_t, 256> glyphSize_{};
    std::array<bool, 256> plainGlyph_{};
    std::array<char, 256> exactLine_{};
    // Every attribute's look, on a colour screen and on a monochrome one:
    // for a glyph (character 0: the cell's own byte) and for a blank.
    std::array<std::array<Look, 256>, 2> glyphLooks_{}, blankLooks_{};
    // Whether the byte's glyph as written is drawn the same with the
    // line-drawing set selected, so that a run may stay in the set.
    std::array<bool, 256> keepsLineDrawing_{};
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
    // This frame's rows whose bytes changed since the last frame (bit 0 the
    // top row): the only ones where shown_ and wanted_ may differ.
    static constexpr std::uint32_t AllRows = (std::uint32_t{1} << ScreenHeight) - 1;
    std::uint32_t changedRows_ = AllRows;
    bool penKnown_ = false;
    Pen pen_;
    // The last look the pen was made to draw: the cells of a run share it,
    // and need no comparison of SGR codes.
    bool penLookKnown_ = false;
    Look penLook_;
    int cursorColumn_ = 0;  // 0: not known (also after the last column was written)
    int cursorRow_ = 0;
    // The last column was just written and the terminal waits to wrap: the
    // next glyph goes to column 1 of the row below.
    bool wrapPending_ = false;
    bool writesOn_ = false;  // this frame's terminal wraps after the last column
    int wrapRows_ = 0;       // the terminal's rows, as far as the screen has them
    bool lineDrawing_ = false;  // the VT100 line-drawing set is in use (inside a frame only)
    int cursorVisible_ = -1;    // -1 unknown
};

}  // namespace platform::terminal
