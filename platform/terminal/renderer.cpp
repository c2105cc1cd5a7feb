#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "format/cp437.h"
#include "platform/terminal/sequences.h"

namespace platform::terminal {
namespace {

constexpr int CellCount = ScreenWidth * ScreenHeight;
// Rewriting unchanged cells instead of moving over them pays only for short gaps.
constexpr int WriteThroughLimit = 12;
// Shorter blank runs are cheaper written out than erased.
constexpr int ShortestErase = 4;

// ANSI numbers the colours with red in bit 0 and blue in bit 2; CGA the other way round.
int AnsiIndex(int cga) { return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2); }

// The number of digits of a count or position.
std::size_t Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : n < 1000 ? 3 : 4; }

// The size of CSI n <final>, the count left out when it is 1.
std::size_t CsiSize(int n) { return ControlSequenceIntroducer.size() + (n != 1 ? Digits(n) : 0) + 1; }

// CSI n <final>, the count left out when it is 1.
void AppendCsi(FrameBytes& out, int n, Final final) {
    out.Put(ControlSequenceIntroducer);
    if (n != 1) out.Number(n);
    out.Put(static_cast<char>(final));
}

// The absolute move's row is left out where it is 1, also before a column
// where the terminal takes an empty parameter for its default (CSI ; 5 H).
bool AbsoluteRowSpelled(int column, int row, const TerminalDescription& d) {
    return row != 1 || (column != 1 && !d.emptyParameters);
}

std::size_t AbsoluteSize(int column, int row, const TerminalDescription& d) {
    return ControlSequenceIntroducer.size() + (AbsoluteRowSpelled(column, row, d) ? Digits(row) : 0) +
           (column != 1 ? 1 + Digits(column) : 0) + 1;
}

// A move between two positions, its spelling chosen by size before a byte
// of it is built: the differ weighs a move at every span it reaches, and
// writes few of them. Ties keep the earlier spelling.
struct Move {
    enum class Across : std::uint8_t { None, FromEdge, Column, Forward, Backspaces, Back };
    enum class Down : std::uint8_t { None, LineFeeds, Down, Up, Row };
    bool absolute = true;
    Across across = Across::None;
    Down down = Down::None;
    int columns = 0, rows = 0;  // the relative parts' counts
    int column = 0, row = 0;    // where it goes
    std::size_t size = 0;
};

// A column or row of 0 is not known. Only the moves the description has
// are weighed.
Move PlanMove(int fromColumn, int fromRow, int toColumn, int toRow, const TerminalDescription& d) {
    Move move;
    move.column = toColumn;
    move.row = toRow;
    move.size = AbsoluteSize(toColumn, toRow, d);
    if (fromRow == 0) return move;

    // The column goes first: after the last column was written the cursor
    // waits to wrap, and only a move to an absolute column settles it. To
    // column 1 is CR, or behind a relay a move left past the screen's edge.
    std::size_t across = 0;
    if (fromColumn != toColumn) {
        move.across = Move::Across::FromEdge;
        across = (d.controlMoves ? 1 : CsiSize(ScreenWidth)) + (toColumn != 1 ? CsiSize(toColumn - 1) : 0);
        if (d.columnAddress && CsiSize(toColumn) < across) {
            move.across = Move::Across::Column;
            across = CsiSize(toColumn);
        }
        if (fromColumn != 0 && toColumn > fromColumn && CsiSize(toColumn - fromColumn) < across) {
            move.across = Move::Across::Forward;
            move.columns = toColumn - fromColumn;
            across = CsiSize(move.columns);
        }
        if (fromColumn != 0 && toColumn < fromColumn) {
            const int n = fromColumn - toColumn;
            const bool steps = static_cast<std::size_t>(n) <= CsiSize(n);
            const std::size_t size = steps ? static_cast<std::size_t>(n) : CsiSize(n);
            if (size < across) {
                move.across = steps ? Move::Across::Backspaces : Move::Across::Back;
                move.columns = n;
                across = size;
            }
        }
    }
    std::size_t down = 0;
    // Output processing is off, so a line feed goes straight down.
    if (toRow > fromRow) {
        move.rows = toRow - fromRow;
        const bool steps = d.controlMoves && static_cast<std::size_t>(move.rows) <= CsiSize(move.rows);
        move.down = steps ? Move::Down::LineFeeds : Move::Down::Down;
        down = steps ? static_cast<std::size_t>(move.rows) : CsiSize(move.rows);
    } else if (toRow < fromRow) {
        move.rows = fromRow - toRow;
        move.down = Move::Down::Up;
        down = CsiSize(move.rows);
    }
    if (move.down != Move::Down::None && d.rowAddress && CsiSize(toRow) < down) {
        move.down = Move::Down::Row;
        down = CsiSize(toRow);
    }
    if (across + down < move.size) {
        move.absolute = false;
        move.size = across + down;
    }
    return move;
}

void AppendPlannedMove(const Move& move, const TerminalDescription& d, FrameBytes& out) {
    if (move.absolute) {
        out.Put(ControlSequenceIntroducer);
        if (AbsoluteRowSpelled(move.column, move.row, d)) out.Number(move.row);
        if (move.column != 1) {
            out.Put(ParameterSeparator);
            out.Number(move.column);
        }
        out.Put(static_cast<char>(Final::Position));
        return;
    }
    switch (move.across) {
    case Move::Across::None: break;
    case Move::Across::FromEdge:
        if (d.controlMoves) out.Put(CarriageReturn);
        else AppendCsi(out, ScreenWidth, Final::CursorBack);
        if (move.column != 1) AppendCsi(out, move.column - 1, Final::CursorForward);
        break;
    case Move::Across::Column: AppendCsi(out, move.column, Final::Column); break;
    case Move::Across::Forward: AppendCsi(out, move.columns, Final::CursorForward); break;
    case Move::Across::Backspaces: out.Repeat(static_cast<std::size_t>(move.columns), Backspace); break;
    case Move::Across::Back: AppendCsi(out, move.columns, Final::CursorBack); break;
    }
    switch (move.down) {
    case Move::Down::None: break;
    case Move::Down::LineFeeds: out.Repeat(static_cast<std::size_t>(move.rows), LineFeed); break;
    case Move::Down::Down: AppendCsi(out, move.rows, Final::CursorDown); break;
    case Move::Down::Up: AppendCsi(out, move.rows, Final::CursorUp); break;
    case Move::Down::Row: AppendCsi(out, move.row, Final::Row); break;
    }
}

// Light backgrounds, the bars and fields of a colour screen.
constexpr bool LightBackground[8] = {false, false, true, true, false, false, true, true};

FrameRenderer::Look LookOf(std::uint8_t character, std::uint8_t attribute, bool colour) {
    FrameRenderer::Look look;
    look.character = character == 0 ? ' ' : character;
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    if (colour) {
        look.foreground = static_cast<std::uint8_t>(foreground);
        look.background = static_cast<std::uint8_t>(background);
        look.blink = (attribute & 0x80) != 0;
        if (look.character == ' ') {
            // A blank shows its background only.
            look.foreground = FrameRenderer::AnyColour;
            look.blink = false;
        }
        return look;
    }
    // Monochrome: 00h and 08h (and their blinking forms) are invisible, as
    // on the MDA, and foreground 1 on black is underlined. The colours the
    // program picks for its highlights (a bar on cyan, a key name in yellow
    // beside white text) keep a look of their own.
    const int base = foreground & 0x07;
    if (base == 0 && background == 0) {
        look.character = ' ';
        return look;
    }
    look.reverse = LightBackground[background];
    look.underline = background == 0 && base == 1;
    if (look.character != ' ') {
        look.bold = (attribute & 0x08) != 0;
        look.underline = look.underline || base == 6;
    }
    return look;
}

}  // namespace

void FrameBytes::Flush() {
    out_.append(room_.data(), static_cast<std::size_t>(at_ - room_.data()));
    at_ = room_.data();
}

void FrameBytes::Number(int n) {
    constexpr std::size_t Longest = 11;  // a sign and ten digits
    if (Left() < Longest) Flush();
    if (n < 0) *at_++ = '-';
    auto value = static_cast<unsigned>(n < 0 ? -static_cast<long long>(n) : n);
    // Most are positions, counts and SGR codes of one or two digits.
    if (value < 10) {
        *at_++ = static_cast<char>('0' + value);
        return;
    }
    if (value < 100) {
        at_[0] = static_cast<char>('0' + value / 10);
        at_[1] = static_cast<char>('0' + value % 10);
        at_ += 2;
        return;
    }
    char digits[10];
    char* first = digits + sizeof digits;
    do *--first = static_cast<char>('0' + value % 10);
    while ((value /= 10) != 0);
    const auto size = static_cast<std::size_t>(digits + sizeof digits - first);
    std::memcpy(at_, first, size);
    at_ += size;
}

void FrameBytes::PutLong(const char* bytes, std::size_t n) {
    Flush();
    out_.append(bytes, n);
}

void FrameBytes::RepeatLong(std::size_t n, char c) {
    Flush();
    out_.append(n, c);
}

int ForegroundSgr(int cga) { return ((cga & 8) ? Sgr::BrightForeground : Sgr::Foreground) + AnsiIndex(cga & 7); }
int BackgroundSgr(int cga) { return Sgr::Background + AnsiIndex(cga & 7); }

FrameRenderer::FrameRenderer(const TerminalDescription& description) : description_(description) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        if (description_.lineDrawingInUtf8) exactLine_[b] = Cp437ExactLineDrawing(byte, description_.lineDrawing);
        const auto written = static_cast<unsigned char>(
            description_.glyphs == GlyphSet::AsciiLineDrawing ? Cp437Ascii(byte) : static_cast<char>(byte));
        keepsLineDrawing_[b] = written < 0x80 && !description_.lineDrawingChanges[written];
        std::string spelled;
        if (description_.glyphs == GlyphSet::AsciiLineDrawing) spelled.push_back(Cp437Ascii(byte));
        else platform::terminal::AppendGlyph(description_.glyphs, byte, spelled);
        Glyph& glyph = glyphs_[b];
        glyph.size = static_cast<std::uint8_t>(std::min(spelled.size(), glyph.bytes.size()));
        std::copy_n(spelled.begin(), glyph.size, glyph.bytes.begin());
        glyphSize_[b] = static_cast<std::uint8_t>(GlyphBytes(description_.glyphs, byte));
        // A telnet link doubles the byte that is its command byte.
        if (description_.telnet && description_.glyphs == GlyphSet::Cp437 && format::Cp437SafeByte(byte) == TelnetIac)
            glyphSize_[b] = 2;
        for (int colour = 0; colour < 2; ++colour) {
            Look look = LookOf(1, byte, colour != 0);
            if (look.character == 1) look.character = 0;
            glyphLooks_[colour][b] = look;
            blankLooks_[colour][b] = LookOf(' ', byte, colour != 0);
        }
        plainGlyph_[b] = description_.glyphs == GlyphSet::AsciiLineDrawing
                             ? Cp437LineDrawing(byte, description_.lineDrawing) == 0
                             : exactLine_[b] == 0;
    }
}

void FrameRenderer::Invalidate() {
    valid_ = false;
    ForgetCursorAndPen();
}

void FrameRenderer::ForgetCursorAndPen() {
    settled_ = false;
    penKnown_ = false;
    penLookKnown_ = false;
    cursorColumn_ = 0;
    cursorRow_ = 0;
    wrapPending_ = false;
    cursorVisible_ = -1;
}

void FrameRenderer::ClearAll(const PcScreenView& now, FrameBytes& out) {
    if (description_.autoWrapOff) out.Put(Spelling(Control::AutoWrapOff));
    cursorColumn_ = 0;
    cursorRow_ = 0;
    wrapPending_ = false;
    valid_ = true;
    // The clear may not happen: the pen is not known until it is set.
    penKnown_ = false;
    penLookKnown_ = false;
    Look blank;
    blank.foreground = colour_ ? AnyColour : 0;
    // A terminal whose erase ignores the pen leaves its own background,
    // which no cell of the PC's asks for: every cell is drawn.
    if (colour_ && !description_.backgroundErase) blank.background = DefaultBackground;
    const auto begin = wanted_.begin(), end = begin + wrapRows_ * ScreenWidth;

    // On a terminal exactly as wide as the screen and no taller, a frame
    // that draws every cell leaves nothing for the clear to do: the cells'
    // old contents are simply not known.
    const bool fitsExactly = now.terminalColumns == ScreenWidth && now.terminalRows > 0 && now.terminalRows <= ScreenHeight;
    if (fitsExactly && std::find(begin, end, blank) == end) {
        Look unknown;
        unknown.character = 0;  // no look of a cell has it
        shown_.fill(unknown);
        return;
    }
    // Black around the 80 x 25 screen on a larger terminal. The clear's
    // pen already has the foreground of the first glyph to be drawn.
    Look clearing = blank;
    clearing.background = 0;
    const auto first = std::find_if(begin, end, [&](const Look& look) { return !(look == blank); });
    if (colour_ && first != end && first->character != ' ') {
        clearing.foreground = first->foreground;
        clearing.character = first->character;
    }
    AppendPenDelta(clearing, out);
    pen_ = PenFor(clearing);
    penKnown_ = true;
    out.Put(Spelling(Control::ClearScreen));
    shown_.fill(blank);
}

// The pen the terminal is left with once a cell's look is set. What a blank
// does not show stays as it is.
FrameRenderer::Pen FrameRenderer::PenAfter(const Pen& before, const Look& look) const {
    Pen pen = before;
    const bool blank = look.character == ' ';
    if (colour_) {
        if (look.foreground != AnyColour && description_.bright == BrightSpelling::BoldAttribute) {
            pen.foreground = ForegroundSgr(look.foreground & 7);
            pen.bold = (look.foreground & 8) != 0;
        } else if (look.foreground != AnyColour) {
            pen.foreground = ForegroundSgr(look.foreground);
        }
        pen.background = BackgroundSgr(look.background);
        if (!blank) pen.blink = look.blink;
    } else {
        if (!blank) pen.bold = look.bold;
        pen.underline = look.underline;
        pen.reverse = look.reverse;
    }
    return pen;
}

// PenFor(look) == pen_, without building the pen: every cell of every
// frame asks.
bool FrameRenderer::PenMatches(const Look& look) const {
    if (!penKnown_) return false;
    const bool blank = look.character == ' ';
    if (colour_) {
        if (look.foreground != AnyColour) {
            if (description_.bright == BrightSpelling::BoldAttribute) {
                if (pen_.foreground != ForegroundSgr(look.foreground & 7) || pen_.bold != ((look.foreground & 8) != 0))
                    return false;
            } else if (pen_.foreground != ForegroundSgr(look.foreground)) {
                return false;
            }
        }
        return pen_.background == BackgroundSgr(look.background) && (blank || pen_.blink == look.blink);
    }
    return (blank || pen_.bold == look.bold) && pen_.underline == look.underline && pen_.reverse == look.reverse;
}

// Only the parameters that change; a terminal without the SGRs that turn
// one attribute off gets SGR 0, and what should stay is set again.
namespace {

// Hands each SGR parameter of the change, in order, to add.
template <class Pen, class Add>
void SgrParameters(const Pen& now, bool known, const Pen& want, bool attributeOffs, Add add) {
    const bool turnsOff = !attributeOffs && ((now.bold && !want.bold) || (now.blink && !want.blink) ||
                                             (now.underline && !want.underline) || (now.reverse && !want.reverse));
    const bool reset = !known || turnsOff;
    const Pen from = reset ? Pen{} : now;
    auto toggle = [&](bool was, bool is, int on, int off) {
        if (was != is) add(is ? on : off);
    };
    if (reset) add(Sgr::Reset);
    if (from.foreground != want.foreground) add(want.foreground);
    if (from.background != want.background) add(want.background);
    toggle(from.bold, want.bold, Sgr::Bold, Sgr::NotBold);
    toggle(from.underline, want.underline, Sgr::Underline, Sgr::NotUnderline);
    toggle(from.blink, want.blink, Sgr::Blink, Sgr::NotBlink);
    toggle(from.reverse, want.reverse, Sgr::Reverse, Sgr::NotReverse);
}

// Appends the SGR that changes the pen; true when there was anything to change.
template <class Pen>
bool AppendSgr(FrameBytes& out, const Pen& now, bool known, const Pen& want, bool attributeOffs) {
    bool any = false;
    SgrParameters(now, known, want, attributeOffs, [&](int p) {
        if (any) out.Put(ParameterSeparator);
        else out.Put(ControlSequenceIntroducer);
        any = true;
        out.Number(p);
    });
    if (any) out.Put(static_cast<char>(Final::Graphics));
    return any;
}

// The size of what AppendSgr appends, counted without building it: the
// differ weighs pens far more often than it sets one.
template <class Pen>
std::size_t SgrSize(const Pen& now, bool known, const Pen& want, bool attributeOffs) {
    std::size_t parameters = 0, digits = 0;
    SgrParameters(now, known, want, attributeOffs, [&](int p) {
        ++parameters;
        digits += Digits(p);
    });
    return parameters == 0 ? 0 : ControlSequenceIntroducer.size() + digits + (parameters - 1) + 1;
}

}  // namespace

bool FrameRenderer::AppendPenDelta(const Look& look, FrameBytes& out) const {
    return AppendSgr(out, penKnown_ ? pen_ : Pen{}, penKnown_, PenFor(look), description_.attributeOffs);
}

std::size_t FrameRenderer::DeltaSize(const Pen& now, bool known, const Pen& want) const {
    if (known && now == want) return 0;
    return SgrSize(now, known, want, description_.attributeOffs);
}

namespace {

// A look's four bytes as one word, and the bits of it that two looks are
// compared on: the differ compares looks at nearly every cell it weighs.
std::uint32_t Word(const FrameRenderer::Look& look) {
    std::uint32_t word;
    std::memcpy(&word, &look, sizeof word);
    return word;
}

template <class Set>
std::uint32_t BitsOf(Set set) {
    FrameRenderer::Look look;  // every other bit 0
    look.character = 0;
    set(look);
    return Word(look);
}

// Everything but the glyph.
const std::uint32_t AttributeBits = BitsOf([](FrameRenderer::Look& l) {
    l.foreground = l.background = 0xFF;
    l.bold = l.underline = l.blink = l.reverse = 1;
    l.unused = 0xF;
});
// What a blank shows: the background, and the underline and reverse that mark it.
const std::uint32_t BlankBits = BitsOf([](FrameRenderer::Look& l) {
    l.background = 0xFF;
    l.underline = l.reverse = 1;
});

// Whether a pen that draws `drawn` as it is draws `look` so as well: the
// same attributes, and the same kind of cell (a blank leaves what it does
// not show as it was).
inline bool SameAttributes(const FrameRenderer::Look& drawn, const FrameRenderer::Look& look) {
    return (drawn.character == ' ') == (look.character == ' ') && ((Word(drawn) ^ Word(look)) & AttributeBits) == 0;
}

// Whether two cells show the same where a blank shows anything.
inline bool SameBlankLook(const FrameRenderer::Look& a, const FrameRenderer::Look& b) {
    return ((Word(a) ^ Word(b)) & BlankBits) == 0;
}

}  // namespace

void FrameRenderer::AppendPen(const Look& look, FrameBytes& out) {
    if (penLookKnown_ && SameAttributes(penLook_, look)) return;
    if (!PenMatches(look)) {
        if (AppendPenDelta(look, out)) {
            pen_ = PenFor(look);
            penKnown_ = true;
        }
    }
    penLook_ = look;
    penLookKnown_ = penKnown_;
}

void FrameRenderer::ShiftLineDrawing(bool on, FrameBytes& out) {
    if (on == lineDrawing_) return;
    out.Put(Spelling(on ? Control::LineDrawingOn : Control::LineDrawingOff));
    lineDrawing_ = on;
}

// The cells from i on along its row that are to be drawn with a glyph the
// line-drawing set draws exactly.
int FrameRenderer::LineDrawingRun(int i) const {
    int n = 0;
    for (int j = i; j < CellCount && (j == i || j % ScreenWidth != 0); ++j, ++n)
        if (shown_[j] == wanted_[j] || exactLine_[wanted_[j].character] == 0) break;
    return n;
}

// What the terminal draws alike in both sets (on a VT100 blanks, digits
// and capitals) is written without shifting out of the line-drawing set;
// anything else with the set off.
void FrameRenderer::AppendGlyph(int i, std::uint8_t character, FrameBytes& out) {
    const Glyph& glyph = glyphs_[character];
    if (!lineDrawing_ && plainGlyph_[character]) {
        out.Put(glyph.bytes, glyph.size);
        return;
    }
    if (description_.glyphs == GlyphSet::AsciiLineDrawing) {
        const char line = Cp437LineDrawing(character, description_.lineDrawing);
        const char ascii = Cp437Ascii(character);
        if (line != 0 || !keepsLineDrawing_[character]) ShiftLineDrawing(line != 0, out);
        out.Put(line != 0 ? line : ascii);
        return;
    }
    if (description_.glyphs != GlyphSet::Utf8) {
        out.Put(glyph.bytes, glyph.size);
        return;
    }
    if (const char line = exactLine_[character]) {
        // One byte a cell instead of three pays for the shift in and out
        // from four cells on.
        constexpr int ShortestLineDrawingRun = 4;
        if (lineDrawing_ || LineDrawingRun(i) >= ShortestLineDrawingRun) {
            ShiftLineDrawing(true, out);
            out.Put(line);
            return;
        }
    }
    if (lineDrawing_ && !keepsLineDrawing_[character]) ShiftLineDrawing(false, out);
    out.Put(glyph.bytes, glyph.size);
}

std::size_t FrameRenderer::GlyphSize(std::uint8_t character) const {
    if (lineDrawing_ && exactLine_[character] != 0) return 1;
    return glyphSize_[character];
}

void FrameRenderer::AfterLastColumn(int row) {
    cursorColumn_ = 0;
    // A BBS terminal that ignores the request to stop wrapping has gone on
    // to the next line: after the last column the row is not trusted either.
    cursorRow_ = description_.rowTrustedAfterLastColumn ? row : 0;
    wrapPending_ = writesOn_ && row < wrapRows_;
}

void FrameRenderer::WriteCell(int column, int row, const Look& look, FrameBytes& out) {
    AppendPen(look, out);
    AppendGlyph((row - 1) * ScreenWidth + (column - 1), look.character, out);
    shown_[(row - 1) * ScreenWidth + (column - 1)] = look;
    wrapPending_ = false;
    cursorColumn_ = column + 1;
    cursorRow_ = row;
    if (column == ScreenWidth) AfterLastColumn(row);
}

std::size_t FrameRenderer::MoveCost(int fromColumn, int fromRow, bool wrapPending, int toColumn, int toRow) const {
    if (fromColumn == toColumn && fromRow == toRow) return 0;
    if (wrapPending && toColumn == 1 && toRow == fromRow + 1) return 0;
    return PlanMove(fromColumn, fromRow, toColumn, toRow, description_).size;
}

void FrameRenderer::AppendMove(int toColumn, int toRow, FrameBytes& out) {
    if (!Here(toColumn, toRow)) AppendPlannedMove(PlanMove(cursorColumn_, cursorRow_, toColumn, toRow, description_), description_, out);
    cursorColumn_ = toColumn;
    cursorRow_ = toRow;
    wrapPending_ = false;
}

// Reaches a changed cell: by a cursor move, by writing the few unchanged
// cells before it again when that is shorter, or, right after the last
// column, by the wrap itself. True when only writing a glyph gets there
// (the wrap still pending): the cell must then be written, not erased.
bool FrameRenderer::ReachCell(int i, int column, int row, FrameBytes& out) {
    if (Here(column, row)) return false;
    if (wrapPending_ && column == 1 && row == cursorRow_ + 1) return true;
    const Move move = PlanMove(cursorColumn_, cursorRow_, column, row, description_);
    if (cursorRow_ == row && cursorColumn_ != 0 && column > cursorColumn_ && column - cursorColumn_ <= WriteThroughLimit) {
        std::size_t gapBytes = 0;
        bool possible = true;
        for (int c = cursorColumn_; c < column && possible; ++c) {
            const Look& gap = wanted_[i - (column - c)];
            possible = PenMatches(gap);
            gapBytes += GlyphSize(gap.character);
        }
        if (possible && gapBytes <= move.size) {
            for (int c = cursorColumn_; c < column; ++c) WriteCell(c, row, wanted_[i - (column - c)], out);
            return false;
        }
    }
    AppendPlannedMove(move, description_, out);
    cursorColumn_ = column;
    cursorRow_ = row;
    wrapPending_ = false;
    return false;
}

// A run of blanks to be drawn may be cheaper erased than written, where the
// description says erased cells take the pen's background. Returns the
// number of cells erased, 0 when writing is cheaper.
int FrameRenderer::EraseRun(int i, int column, int row, const PcScreenView& now, bool placeCursor, FrameBytes& out) {
    const Look& look = wanted_[i];
    if (!description_.eraseChars || look.character != ' ') return 0;
    if (colour_ ? !description_.backgroundErase : (look.underline || look.reverse)) return 0;
    int last = column;
    for (int c = column; c <= ScreenWidth && wanted_[i + (c - column)] == look; ++c)
        if (shown_[i + (c - column)] != look) last = c;
    const int n = last - column + 1;
    if (n < ShortestErase) return 0;

    // Where the cursor goes next: the next changed cell, or the cursor's
    // place when it matters.
    int toColumn = 0, toRow = 0;
    for (int j = i + n; j < CellCount && toRow == 0; ++j) {
        if (shown_[j] != wanted_[j]) {
            toColumn = j % ScreenWidth + 1;
            toRow = j / ScreenWidth + 1;
        }
    }
    if (toRow == 0 && (now.cursorVisible || placeCursor)) {
        toColumn = now.cursorColumn;
        toRow = now.cursorRow;
    }
    std::size_t afterSpaces = 0, afterErase = 0;
    if (toRow != 0) {
        const bool toTheEnd = last == ScreenWidth;
        afterSpaces = MoveCost(toTheEnd ? 0 : last + 1, description_.rowTrustedAfterLastColumn || !toTheEnd ? row : 0,
                               toTheEnd && writesOn_ && row < wrapRows_, toColumn, toRow);
        afterErase = MoveCost(column, row, false, toColumn, toRow);
    }
    // Written out, the blanks may themselves go as one and a repeat.
    std::size_t spaces = static_cast<std::size_t>(n);
    if (repeat_) spaces = std::min(spaces, 1 + CsiSize(n - 1));
    if (CsiSize(n) + afterErase >= spaces + afterSpaces) return 0;
    AppendPen(look, out);
    AppendCsi(out, n, Final::EraseCharacters);
    for (int k = 0; k < n; ++k) shown_[i + k] = look;
    return n;
}

// The same glyph on to the last changed cell of the run; the unchanged ones
// between are written again as they are. Returns the cells repeated.
int FrameRenderer::RepeatRun(int i, int column, FrameBytes& out) {
    if (!repeat_ || column >= ScreenWidth) return 0;
    const Look& look = wanted_[i];
    int last = column;
    for (int c = column + 1; c <= ScreenWidth && wanted_[i + (c - column)] == look; ++c)
        if (shown_[i + (c - column)] != look) last = c;
    const int n = last - column;
    if (n <= 0) return 0;
    if (CsiSize(n) >= GlyphSize(look.character) * static_cast<std::size_t>(n)) return 0;
    AppendCsi(out, n, Final::Repeat);
    for (int k = 1; k <= n; ++k) shown_[i + k] = look;
    cursorColumn_ = last + 1;
    if (last == ScreenWidth) AfterLastColumn(cursorRow_);
    return n;
}

// The first cell from i on, before end, that the terminal does not show as
// wanted (end when there is none): four cells a compare over the rest.
int FrameRenderer::NextDiffering(int i, int end) const {
    while (i + 4 <= end && std::memcmp(&shown_[i], &wanted_[i], 4 * sizeof(Look)) == 0) i += 4;
    while (i < end && shown_[i] == wanted_[i]) ++i;
    return i;
}

void FrameRenderer::DrawRow(int row, const PcScreenView& now, bool placeCursor, FrameBytes& out) {
    const int base = (row - 1) * ScreenWidth;
    for (int column = 1; column <= ScreenWidth; ++column) {
        const int i = NextDiffering(base + column - 1, base + ScreenWidth);
        if (i == base + ScreenWidth) break;
        column = i - base + 1;
        const bool spanStart = !Here(column, row);
        const bool byWrap = spanStart && ReachCell(i, column, row, out);
        // An erase may start at a span's first cell, or where the background
        // changes (the brackets of a field).
        if (!byWrap && description_.eraseLine &&
            (spanStart || column == 1 || !SameBlankLook(wanted_[i - 1], wanted_[i])) &&
            EraseLine(i, column, now, out) && shown_[i] == wanted_[i])
            continue;
        if (!byWrap && wanted_[i].character == ' ' && description_.eraseChars) {
            if (const int erased = EraseRun(i, column, row, now, placeCursor, out)) {
                column += erased - 1;
                continue;
            }
        }
        WriteCell(column, row, wanted_[i], out);
        if (repeat_) column += RepeatRun(i, column, out);
        else column += WriteRun(i + 1, column + 1, row, out);
    }
}

// The changed cells after one just written that its pen draws as they are,
// written at once. Returns how many. A blank that an erase might do better
// (ECH) and a glyph that the line-drawing set is weighed for end the run.
int FrameRenderer::WriteRun(int i, int column, int row, FrameBytes& out) {
    if (lineDrawing_ || !penLookKnown_ || column > ScreenWidth) return 0;
    const Look& pen = penLook_;
    const Look* glyph = pen.character != ' ' ? &pen : nullptr;
    int c = column;
    for (int j = i; c <= ScreenWidth; ++c, ++j) {
        const Look& want = wanted_[j];
        if (shown_[j] == want || !plainGlyph_[want.character]) break;
        if (want.character == ' ') {
            if (description_.eraseChars || !SameBlankLook(want, pen)) break;
        } else if (!glyph || !SameAttributes(*glyph, want)) {
            break;
        } else {
            glyph = &want;
        }
        const Glyph& spelled = glyphs_[want.character];
        out.Put(spelled.bytes, spelled.size);
        shown_[j] = want;
    }
    if (c == column) return 0;
    cursorColumn_ = c;
    cursorRow_ = row;
    if (c > ScreenWidth) AfterLastColumn(row);
    return c - column;
}

// About what drawing the row from cell i (column) on costs, as its cells
// show now and once they are all erased to `blank` with the pen set for
// `pen` first, weighed in one pass; `next` the next change after the row,
// whose pen change depends on the pen the row leaves. Gaps cost the move
// over them or their cells written through, whichever is less.
FrameRenderer::TailCosts FrameRenderer::WeighTail(int i, int column, const Look& blank, const Look& pen,
                                                  const Look* next) const {
    struct Tally {
        std::size_t cost = 0;
        int gap = 0;
        Pen drawing;
        bool known = false;
        const Look* last = nullptr;  // the last cell drawn
    };
    Tally asIs{0, 0, penKnown_ ? pen_ : Pen{}, penKnown_, nullptr};
    Tally erased{0, 0, PenFor(pen), true, nullptr};
    const auto draw = [this](Tally& t, const Look& want) {
        if (t.gap > 0) t.cost += std::min(static_cast<std::size_t>(t.gap), CsiSize(t.gap));
        t.gap = 0;
        t.cost += GlyphSize(want.character);
        // A run of one look needs its pen once.
        const bool samePen =
            t.last && (want.character == ' ' ? SameBlankLook(*t.last, want) : SameAttributes(*t.last, want));
        t.last = &want;
        if (samePen) return;
        const Pen after = PenAfter(t.drawing, want);
        t.cost += DeltaSize(t.drawing, t.known, after);
        t.drawing = after;
        t.known = true;
    };
    for (int c = column, j = i; c <= ScreenWidth; ++c, ++j) {
        const Look& want = wanted_[j];
        if (shown_[j] == want) ++asIs.gap;
        else draw(asIs, want);
        if (blank == want) ++erased.gap;
        else draw(erased, want);
    }
    if (next) {
        asIs.cost += DeltaSize(asIs.drawing, asIs.known, PenAfter(asIs.drawing, *next));
        erased.cost += DeltaSize(erased.drawing, erased.known, PenAfter(erased.drawing, *next));
    }
    return {asIs.cost, erased.cost};
}

// The look of the first cell after the row that is to be drawn, if any.
const FrameRenderer::Look* FrameRenderer::NextChange(int row) const {
    for (int r = row + 1; r <= wrapRows_; ++r) {
        if (!(changedRows_ >> (r - 1) & 1)) continue;
        const std::size_t base = static_cast<std::size_t>((r - 1) * ScreenWidth);
        if (std::memcmp(&shown_[base], &wanted_[base], ScreenWidth * sizeof(Look)) == 0) continue;
        for (std::size_t j = base;; ++j)
            if (!(shown_[j] == wanted_[j])) return &wanted_[j];
    }
    return nullptr;
}

// At a changed cell the cursor has reached: erasing the rest of the row in
// the background the cell has (EL) where what that leaves right outweighs
// what it spoils. True when the row was erased.
bool FrameRenderer::EraseLine(int i, int column, const PcScreenView& now, FrameBytes& out) {
    const Look& want = wanted_[i];
    Look blank;
    blank.foreground = colour_ ? AnyColour : 0;
    if (colour_) {
        if (!description_.backgroundErase) return false;
        blank.background = want.background;
        // Past the screen's right edge a wider terminal shows black.
        if (blank.background != 0 && now.reportedColumns != ScreenWidth && now.terminalColumns != ScreenWidth) return false;
    } else if (want.underline || want.reverse) {
        return false;
    }
    if (shown_[i] == blank) return false;  // erased already
    // An erase pays where the span it starts in holds a run of blanks
    // to be drawn; most spans are a word that changed, and are passed by.
    const int end = i + (ScreenWidth - column + 1);
    int blanks = 0;
    for (int j = i; j < end && blanks < ShortestErase && !(shown_[j] == wanted_[j]); ++j) blanks += wanted_[j] == blank;
    if (blanks < ShortestErase) return false;
    // Too little to gain for the EL and the move past it: the blanks it
    // puts right, less the cells already right it spoils.
    int gain = 0;
    for (int j = i; j < end; ++j) {
        if (shown_[j] == wanted_[j]) gain -= wanted_[j] == blank ? 0 : 1;
        else if (wanted_[j] == blank) ++gain;
    }
    if (gain < ShortestErase) return false;
    const Look* next = NextChange(i / ScreenWidth + 1);
    const std::size_t penCost = DeltaSize(penKnown_ ? pen_ : Pen{}, penKnown_, PenFor(want));
    const TailCosts tail = WeighTail(i, column, blank, want, next);
    if (CsiSize(1) + penCost + tail.erased >= tail.asIs) return false;
    AppendPen(want, out);
    AppendCsi(out, 1, Final::EraseLine);
    std::fill(&shown_[i], &shown_[i] + (ScreenWidth - column + 1), blank);
    return true;
}

void FrameRenderer::PlaceCursor(const PcScreenView& now, bool placeCursor, FrameBytes& out) {
    if (now.cursorVisible || placeCursor) AppendMove(now.cursorColumn, now.cursorRow, out);
    if (now.cursorVisible && cursorVisible_ != 1) {
        out.Put(Spelling(Control::CursorShow));
        cursorVisible_ = 1;
    }
}

void FrameRenderer::Render(const PcScreenView& now, std::string& text, bool placeCursor) {
    const VideoBytes& cells = *now.cells;
    if (settled_ && valid_ && now.colour == colour_ && now.bells <= 0 && now.cursorColumn == settledColumn_ &&
        now.cursorRow == settledRow_ && now.cursorVisible == settledVisible_ && placeCursor == settledPlaced_ &&
        std::memcmp(cells.data(), settledCells_.data(), cells.size()) == 0)
        return;
    // After a finished frame wanted_ still describes the cells it was made
    // from: only the cells whose bytes changed need a new look.
    const bool sinceLastFrame = settled_ && valid_ && now.colour == colour_;
    const bool redraw = !valid_ || now.colour != colour_;
    colour_ = now.colour;
    writesOn_ = description_.writesOnAfterLastColumn && now.terminalColumns == ScreenWidth;
    wrapRows_ = now.terminalRows > 0 ? std::min(now.terminalRows, ScreenHeight) : ScreenHeight;
    FrameBytes out(text);
    constexpr std::size_t RowBytes = 2 * ScreenWidth;
    // Once a frame is done the terminal shows every row as wanted_ has it,
    // so a row whose bytes are as they were needs no look at its cells.
    changedRows_ = sinceLastFrame ? 0 : AllRows;
    for (int row = 0; row < ScreenHeight; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * RowBytes;
        if (sinceLastFrame && std::memcmp(cells.data() + at, settledCells_.data() + at, RowBytes) == 0) continue;
        changedRows_ |= std::uint32_t{1} << row;
        Look* wanted = &wanted_[static_cast<std::size_t>(row * ScreenWidth)];
        const std::uint8_t* cell = cells.data() + at;
        const auto& glyphLooks = glyphLooks_[colour_ ? 1 : 0];
        const auto& blankLooks = blankLooks_[colour_ ? 1 : 0];
        const std::uint8_t* settled = settledCells_.data() + at;
        for (int c = 0; c < ScreenWidth; ++c, cell += 2, settled += 2) {
            if (sinceLastFrame) {
                // Four cells at a time where they are as they were.
                if ((c & 3) == 0 && std::memcmp(cell, settled, 8) == 0) {
                    c += 3;
                    cell += 6;
                    settled += 6;
                    continue;
                }
                if (cell[0] == settled[0] && cell[1] == settled[1]) continue;
            }
            const std::uint8_t character = cell[0];
            Look look = character == 0 || character == ' ' ? blankLooks[cell[1]] : glyphLooks[cell[1]];
            if (look.character == 0) look.character = character;
            wanted[c] = look;
        }
    }
    if (redraw) ClearAll(now, out);

    // Rows a shorter terminal does not have are never drawn: a move there
    // would stay on its last row, and a wrap would scroll it.
    for (int i = wrapRows_ * ScreenWidth; i < CellCount; ++i) shown_[i] = wanted_[i];

    if (!now.cursorVisible && cursorVisible_ != 0) {
        out.Put(Spelling(Control::CursorHide));
        cursorVisible_ = 0;
    }

    // A row the terminal already shows as it should be is passed over whole.
    for (int row = 1; row <= wrapRows_; ++row) {
        if (!(changedRows_ >> (row - 1) & 1)) continue;
        const std::size_t base = static_cast<std::size_t>((row - 1) * ScreenWidth);
        if (std::memcmp(&shown_[base], &wanted_[base], ScreenWidth * sizeof(Look)) != 0) DrawRow(row, now, placeCursor, out);
    }
    // Between frames the terminal's G0 is ASCII again, for whatever else
    // reaches it (the size notice, the restore, the shell).
    ShiftLineDrawing(false, out);

    PlaceCursor(now, placeCursor, out);
    out.Repeat(static_cast<std::size_t>(now.bells > 0 ? now.bells : 0), Bell);
    out.Flush();
    settled_ = true;
    settledCells_ = cells;
    settledColumn_ = now.cursorColumn;
    settledRow_ = now.cursorRow;
    settledVisible_ = now.cursorVisible;
    settledPlaced_ = placeCursor;
}

}  // namespace platform::terminal
