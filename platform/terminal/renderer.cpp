#include "platform/terminal/renderer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "format/cp437.h"

namespace platform::terminal {
namespace {

constexpr int CellCount = ScreenWidth * ScreenHeight;
// Rewriting unchanged cells instead of moving over them pays only for short gaps.
constexpr int WriteThroughLimit = 12;
// Shorter blank runs are cheaper written out than erased.
constexpr int ShortestErase = 4;

// ANSI numbers the colours with red in bit 0 and blue in bit 2; CGA the other way round.
int AnsiIndex(int cga) { return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2); }

void AppendNumber(int n, std::string& out) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end);
}

// A short control sequence built on the stack: the differ weighs several
// spellings of every move and keeps one.
class Sequence {
public:
    Sequence() = default;
    Sequence(std::size_t n, char c) : size_(std::min(n, Capacity)) { std::fill_n(text_.begin(), size_, c); }
    Sequence& operator+=(char c) {
        if (size_ < Capacity) text_[size_++] = c;
        return *this;
    }
    Sequence& operator+=(const Sequence& more) {
        for (std::size_t k = 0; k < more.size_; ++k) *this += more.text_[k];
        return *this;
    }
    void AddNumber(int n) { size_ = static_cast<std::size_t>(std::to_chars(text_.data() + size_, text_.data() + Capacity, n).ptr - text_.data()); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view View() const { return {text_.data(), size_}; }

private:
    static constexpr std::size_t Capacity = 24;
    std::array<char, Capacity> text_{};
    std::size_t size_ = 0;
};

std::string& operator+=(std::string& out, const Sequence& s) { return out.append(s.View()); }

// CSI n <final>, the count left out when it is 1.
Sequence Csi(int n, char final) {
    Sequence s;
    s += '\033';
    s += '[';
    if (n != 1) s.AddNumber(n);
    s += final;
    return s;
}

Sequence AbsoluteMove(int column, int row) {
    Sequence s;
    s += '\033';
    s += '[';
    if (row != 1 || column != 1) s.AddNumber(row);
    if (column != 1) {
        s += ';';
        s.AddNumber(column);
    }
    s += 'H';
    return s;
}

const Sequence& Shorter(const Sequence& a, const Sequence& b) { return b.size() < a.size() ? b : a; }

// n repeats of a one-byte move, or its CSI form when that is shorter.
Sequence Steps(int n, char step, char final) {
    const Sequence csi = Csi(n, final);
    return static_cast<std::size_t>(n) <= csi.size() ? Sequence(static_cast<std::size_t>(n), step) : csi;
}

// The move between two positions; a column or row of 0 is not known. A BBS
// terminal is moved with the sequences ANSI.SYS has: no absolute column or
// row alone.
Sequence MoveBetween(int fromColumn, int fromRow, int toColumn, int toRow, RenderDialect dialect) {
    const bool xterm = dialect == RenderDialect::Xterm;
    const Sequence absolute = AbsoluteMove(toColumn, toRow);
    if (fromRow == 0) return absolute;

    // The column goes first: after the last column was written the cursor
    // waits to wrap, and only an absolute column settles it.
    Sequence horizontal;
    if (fromColumn != toColumn) {
        horizontal += '\r';
        if (toColumn != 1) horizontal += Csi(toColumn - 1, 'C');
        if (xterm) horizontal = Shorter(horizontal, Csi(toColumn, 'G'));
        if (fromColumn != 0 && toColumn > fromColumn) horizontal = Shorter(horizontal, Csi(toColumn - fromColumn, 'C'));
        if (fromColumn != 0 && toColumn < fromColumn) horizontal = Shorter(horizontal, Steps(fromColumn - toColumn, '\b', 'D'));
    }
    Sequence vertical;
    // Output processing is off, so a line feed goes straight down.
    if (toRow > fromRow) vertical = Steps(toRow - fromRow, '\n', 'B');
    else if (toRow < fromRow) vertical = Csi(fromRow - toRow, 'A');
    if (!vertical.empty() && xterm) vertical = Shorter(vertical, Csi(toRow, 'd'));
    Sequence relative = horizontal;
    relative += vertical;
    return Shorter(absolute, relative);
}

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
    // The monochrome adapter: 00h and 08h (and their blinking forms) are
    // invisible, 70h reverse, foreground 1 on black underlined, bit 3 bright.
    const int base = foreground & 0x07;
    if (base == 0 && background == 0) {
        look.character = ' ';
    } else {
        look.bold = (attribute & 0x08) != 0;
        look.underline = background == 0 && base == 1;
        look.reverse = background == 7 && base == 0;
    }
    if (look.character == ' ') look.bold = false;
    return look;
}

}  // namespace

int ForegroundSgr(int cga) { return ((cga & 8) ? 90 : 30) + AnsiIndex(cga & 7); }
int BackgroundSgr(int cga) { return 40 + AnsiIndex(cga & 7); }

FrameRenderer::FrameRenderer(RenderDialect dialect) : dialect_(dialect) {}

void FrameRenderer::Invalidate() {
    valid_ = false;
    ForgetCursorAndPen();
}

void FrameRenderer::ForgetCursorAndPen() {
    settled_ = false;
    penKnown_ = false;
    cursorColumn_ = 0;
    cursorRow_ = 0;
    cursorVisible_ = -1;
}

void FrameRenderer::ClearAll(bool colour, std::string& out) {
    colour_ = colour;
    // Black around the 80 x 25 screen on a larger terminal.
    out += colour ? "\033[0;40m\033[2J" : "\033[0m\033[2J";
    if (dialect_ == RenderDialect::AnsiBbs) out += BbsAutoWrapOff;
    penKnown_ = true;
    pen_ = Pen{};
    if (colour) pen_.background = BackgroundSgr(0);
    Look blank;
    blank.foreground = colour ? AnyColour : 0;
    shown_.fill(blank);
    cursorColumn_ = 0;
    cursorRow_ = 0;
    valid_ = true;
}

bool FrameRenderer::PenMatches(const Look& look) const {
    if (!penKnown_) return false;
    if (dialect_ == RenderDialect::AnsiBbs) return BbsPenDelta(look).empty();
    const bool blank = look.character == ' ';
    if (colour_)
        return (look.foreground == AnyColour || pen_.foreground == ForegroundSgr(look.foreground)) &&
               pen_.background == BackgroundSgr(look.background) && (blank || pen_.blink == look.blink);
    return (blank || pen_.bold == look.bold) && pen_.underline == look.underline && pen_.reverse == look.reverse;
}

std::string FrameRenderer::PenDelta(const Look& look) const {
    if (dialect_ == RenderDialect::AnsiBbs) return BbsPenDelta(look);
    const Pen base = penKnown_ ? pen_ : Pen{};
    std::string params;
    auto add = [&](int p) {
        if (!params.empty()) params.push_back(';');
        AppendNumber(p, params);
    };
    if (!penKnown_) add(0);
    const bool blank = look.character == ' ';
    if (colour_) {
        if (look.foreground != AnyColour && base.foreground != ForegroundSgr(look.foreground))
            add(ForegroundSgr(look.foreground));
        if (base.background != BackgroundSgr(look.background)) add(BackgroundSgr(look.background));
        if (!blank && base.blink != look.blink) add(look.blink ? 5 : 25);
    } else {
        if (!blank && base.bold != look.bold) add(look.bold ? 1 : 22);
        if (base.underline != look.underline) add(look.underline ? 4 : 24);
        if (base.reverse != look.reverse) add(look.reverse ? 7 : 27);
    }
    if (params.empty()) return params;
    return "\033[" + params + "m";
}

// The pen the terminal is left with once a cell's look is set: on a BBS
// terminal bright is SGR 1 beside the colour 30-37, elsewhere 90-97. What a
// blank does not show stays as it is.
FrameRenderer::Pen FrameRenderer::PenFor(const Look& look) const {
    Pen pen = penKnown_ ? pen_ : Pen{};
    const bool blank = look.character == ' ';
    if (colour_) {
        if (look.foreground != AnyColour && dialect_ == RenderDialect::AnsiBbs) {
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

// ANSI-BBS terminals have no SGR to turn one attribute off: SGR 0 resets
// them all, and what should stay is set again.
std::string FrameRenderer::BbsPenDelta(const Look& look) const {
    const Pen want = PenFor(look);
    const Pen now = penKnown_ ? pen_ : Pen{};
    const bool turnsOff = (now.bold && !want.bold) || (now.blink && !want.blink) ||
                          (now.underline && !want.underline) || (now.reverse && !want.reverse);
    const bool reset = !penKnown_ || turnsOff;
    const Pen from = reset ? Pen{} : now;
    std::string params;
    auto add = [&](int p) {
        if (!params.empty()) params.push_back(';');
        AppendNumber(p, params);
    };
    if (reset) add(0);
    if (from.foreground != want.foreground) add(want.foreground);
    if (from.background != want.background) add(want.background);
    if (want.bold && !from.bold) add(1);
    if (want.underline && !from.underline) add(4);
    if (want.blink && !from.blink) add(5);
    if (want.reverse && !from.reverse) add(7);
    if (params.empty()) return params;
    return "\033[" + params + "m";
}

void FrameRenderer::AppendPen(const Look& look, std::string& out) {
    if (PenMatches(look)) return;
    const std::string delta = PenDelta(look);
    if (delta.empty()) return;
    out += delta;
    pen_ = PenFor(look);
    penKnown_ = true;
}

bool FrameRenderer::CanWriteThrough(const Look& look) const { return PenMatches(look); }

void FrameRenderer::AppendGlyph(std::uint8_t character, std::string& out) const {
    if (dialect_ == RenderDialect::AnsiBbs) out.push_back(static_cast<char>(Cp437SafeByte(character)));
    else out += Cp437Utf8(character);
}

std::size_t FrameRenderer::GlyphSize(std::uint8_t character) const {
    return dialect_ == RenderDialect::AnsiBbs ? 1 : Cp437Utf8(character).size();
}

void FrameRenderer::WriteCell(int column, int row, const Look& look, std::string& out) {
    AppendPen(look, out);
    AppendGlyph(look.character, out);
    shown_[(row - 1) * ScreenWidth + (column - 1)] = look;
    cursorColumn_ = column == ScreenWidth ? 0 : column + 1;
    // A BBS terminal that ignores the request to stop wrapping has gone on
    // to the next line: after the last column the row is not trusted either.
    cursorRow_ = column == ScreenWidth && dialect_ == RenderDialect::AnsiBbs ? 0 : row;
}

void FrameRenderer::Render(const PcScreenView& now, std::string& out, bool placeCursor) {
    const VideoBytes& cells = *now.cells;
    if (settled_ && valid_ && now.colour == colour_ && now.bells <= 0 && now.cursorColumn == settledColumn_ &&
        now.cursorRow == settledRow_ && now.cursorVisible == settledVisible_ && placeCursor == settledPlaced_ &&
        std::memcmp(cells.data(), settledCells_.data(), cells.size()) == 0)
        return;
    // After a finished frame wanted_ still describes the cells it was made
    // from: only the cells whose bytes changed need a new look.
    const bool sinceLastFrame = settled_ && valid_ && now.colour == colour_;
    if (!valid_ || now.colour != colour_) ClearAll(now.colour, out);
    for (int i = 0; i < CellCount; ++i) {
        const std::size_t at = static_cast<std::size_t>(2 * i);
        if (sinceLastFrame && cells[at] == settledCells_[at] && cells[at + 1] == settledCells_[at + 1]) continue;
        wanted_[i] = LookOf(cells[at], cells[at + 1], colour_);
    }

    if (!now.cursorVisible && cursorVisible_ != 0) {
        out += "\033[?25l";
        cursorVisible_ = 0;
    }

    // Where the cursor has to be once the cells are drawn, for costing the
    // last move of the frame.
    const bool cursorMatters = now.cursorVisible || placeCursor;
    auto nextTarget = [&](int from, int& column, int& row) {
        for (int j = from; j < CellCount; ++j) {
            if (shown_[j] != wanted_[j]) {
                column = j % ScreenWidth + 1;
                row = j / ScreenWidth + 1;
                return true;
            }
        }
        if (!cursorMatters) return false;
        column = now.cursorColumn;
        row = now.cursorRow;
        return true;
    };

    for (int i = 0; i < CellCount; ++i) {
        if (shown_[i] == wanted_[i]) continue;
        const int column = i % ScreenWidth + 1;
        const int row = i / ScreenWidth + 1;
        const Look& look = wanted_[i];

        // Reach the cell: a cursor move, or writing the few unchanged cells
        // before it again when that is shorter.
        const Sequence move = Here(column, row) ? Sequence() : MoveBetween(cursorColumn_, cursorRow_, column, row, dialect_);
        bool wroteThrough = false;
        if (!move.empty() && cursorRow_ == row && cursorColumn_ != 0 && column > cursorColumn_ &&
            column - cursorColumn_ <= WriteThroughLimit) {
            std::size_t gapBytes = 0;
            bool possible = true;
            for (int c = cursorColumn_; c < column && possible; ++c) {
                const Look& gap = wanted_[i - (column - c)];
                possible = CanWriteThrough(gap);
                gapBytes += GlyphSize(gap.character);
            }
            if (possible && gapBytes <= move.size()) {
                for (int c = cursorColumn_; c < column; ++c) WriteCell(c, row, wanted_[i - (column - c)], out);
                wroteThrough = true;
            }
        }
        if (!wroteThrough) {
            out += move;
            cursorColumn_ = column;
            cursorRow_ = row;
        }

        // A run of blanks to be drawn may be cheaper erased than written.
        const bool erasable = dialect_ == RenderDialect::Xterm && look.character == ' ' &&
                              (colour_ || (!look.underline && !look.reverse));
        if (erasable) {
            int last = column;
            for (int c = column; c <= ScreenWidth && wanted_[i + (c - column)] == look; ++c)
                if (shown_[i + (c - column)] != look) last = c;
            const int n = last - column + 1;
            if (n >= ShortestErase) {
                AppendPen(look, out);
                const Sequence erase = Csi(n, 'X');
                std::size_t afterSpaces = 0, afterErase = 0;
                int toColumn = 0, toRow = 0;
                if (nextTarget(i + n, toColumn, toRow)) {
                    afterSpaces = MoveBetween(last == ScreenWidth ? 0 : last + 1, row, toColumn, toRow, dialect_).size();
                    afterErase = MoveBetween(column, row, toColumn, toRow, dialect_).size();
                }
                // Written out, the blanks may themselves go as one and a repeat.
                std::size_t spaces = static_cast<std::size_t>(n);
                if (repeat_) spaces = std::min(spaces, 1 + Csi(n - 1, 'b').size());
                if (erase.size() + afterErase < spaces + afterSpaces) {
                    out += erase;
                    for (int k = 0; k < n; ++k) shown_[i + k] = look;
                    i += n - 1;
                    continue;
                }
            }
        }
        WriteCell(column, row, look, out);

        if (repeat_ && column < ScreenWidth) {
            // The same glyph on to the last changed cell of the run; the
            // unchanged ones between are written again as they are.
            int last = column;
            for (int c = column + 1; c <= ScreenWidth && wanted_[i + (c - column)] == look; ++c)
                if (shown_[i + (c - column)] != look) last = c;
            const int n = last - column;
            if (n > 0) {
                const Sequence repeat = Csi(n, 'b');
                if (repeat.size() < GlyphSize(look.character) * static_cast<std::size_t>(n)) {
                    out += repeat;
                    for (int k = 1; k <= n; ++k) shown_[i + k] = look;
                    cursorColumn_ = last == ScreenWidth ? 0 : last + 1;
                    if (last == ScreenWidth && dialect_ == RenderDialect::AnsiBbs) cursorRow_ = 0;
                    i += n;
                }
            }
        }
    }

    if (cursorMatters) {
        if (!Here(now.cursorColumn, now.cursorRow))
            out += MoveBetween(cursorColumn_, cursorRow_, now.cursorColumn, now.cursorRow, dialect_);
        cursorColumn_ = now.cursorColumn;
        cursorRow_ = now.cursorRow;
    }
    if (now.cursorVisible && cursorVisible_ != 1) {
        out += "\033[?25h";
        cursorVisible_ = 1;
    }
    out.append(static_cast<std::size_t>(now.bells > 0 ? now.bells : 0), '\a');
    settled_ = true;
    settledCells_ = cells;
    settledColumn_ = now.cursorColumn;
    settledRow_ = now.cursorRow;
    settledVisible_ = now.cursorVisible;
    settledPlaced_ = placeCursor;
}

}  // namespace platform::terminal
