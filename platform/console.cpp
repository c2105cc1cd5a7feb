#include "platform/console.h"

#include "platform/backend.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"

namespace platform {

std::uint8_t CurrentAttribute = 7;
std::uint8_t StartupAttribute = 7;
std::uint16_t StartupVideoMode = 3;
bool BreakChecking = true;

namespace {

Viewport View{1, 1, ScreenWidth, ScreenHeight};
int CursorX = 1;  // screen column
int CursorY = 1;  // screen row
bool LineMode = true;

bool WholeScreen() {
    return View.left == 1 && View.top == 1 && View.right == ScreenWidth && View.bottom == ScreenHeight;
}

void FillRow(int row, int fromColumn, int toColumn, std::uint8_t attribute) {
    for (int c = fromColumn; c <= toColumn; ++c) PutCell(c, row, ' ', attribute);
}

// The BIOS scroll-up of one line inside the viewport; the new bottom row is
// blank in the current attribute.
void ScrollViewportUp() {
    for (int r = View.top; r < View.bottom; ++r)
        for (int c = View.left; c <= View.right; ++c)
            PutCell(c, r, CellChar(c, r + 1), CellAttr(c, r + 1));
    FillRow(View.bottom, View.left, View.right, CurrentAttribute);
}

void LineFeed() {
    if (CursorY < View.bottom) {
        ++CursorY;
    } else {
        ScrollViewportUp();
    }
}

void PutCharacter(std::uint8_t ch) {
    switch (ch) {
    case 7:
        CurrentBackend().Bell();
        return;
    case 8:
        if (CursorX > View.left) --CursorX;
        return;
    case 10:
        LineFeed();
        return;
    case 13:
        CursorX = View.left;
        return;
    default:
        PutCell(CursorX, CursorY, ch, CurrentAttribute);
        if (++CursorX > View.right) {
            CursorX = View.left;
            LineFeed();
        }
        return;
    }
}

}  // namespace

void StartConsole() {
    Registers r;
    r.set_ah(0x0F);
    Int10(r);
    StartupVideoMode = r.al();
    View = {1, 1, ScreenWidth, ScreenHeight};
    StartupAttribute = static_cast<std::uint8_t>(CellAttr(CursorX, CursorY) & 0x7F);
    CurrentAttribute = StartupAttribute;
    BreakChecking = true;
}

void ApplyStartupConsoleSettings() {
    if (StartupVideoMode != 3 && StartupVideoMode != 2 && StartupVideoMode != 7) SetTextMode(3);
    // Console output always goes through the emulated BIOS cell writes here,
    // never straight into screen memory, so setting 2 needs no switch.
    CurrentAttribute = 7;
}

void SetViewport(int left, int top, int right, int bottom) {
    if (left < 1 || left > right || right > ScreenWidth) return;
    if (top < 1 || top > bottom || bottom > ScreenHeight) return;
    View = {left, top, right, bottom};
    CursorX = left;
    CursorY = top;
}

void MoveCursor(int column, int row) {
    // Compared before adding, so that no column or row can overflow.
    if (column < 1 || row < 1 || column > View.right - View.left + 1 || row > View.bottom - View.top + 1) return;
    CursorX = View.left + column - 1;
    CursorY = View.top + row - 1;
}

int CursorColumn() { return CursorX - View.left + 1; }
int CursorRow() { return CursorY - View.top + 1; }

void ClearViewport() {
    for (int r = View.top; r <= View.bottom; ++r) FillRow(r, View.left, View.right, CurrentAttribute);
    CursorX = View.left;
    CursorY = View.top;
    if (LineMode && WholeScreen()) {
        LineMode = false;
        CurrentBackend().EnterFullScreen();
    }
}

void ClearToLineEnd() { FillRow(CursorY, CursorX, View.right, CurrentAttribute); }

void WriteText(std::string_view text) {
    if (LineMode && !text.empty()) CurrentBackend().LineText(text);
    for (char ch : text) PutCharacter(static_cast<std::uint8_t>(ch));
}

void WriteText(char character) { WriteText(std::string_view(&character, 1)); }

void WriteLineBreak() { WriteText(std::string_view("\r\n", 2)); }

void SetForeground(int colour) {
    std::uint8_t attribute = static_cast<std::uint8_t>(CurrentAttribute & 0x70);
    if (colour >= 16) attribute |= 0x80;
    attribute |= static_cast<std::uint8_t>(colour & 0x0F);
    CurrentAttribute = attribute;
}

void SetBackground(int colour) {
    CurrentAttribute = static_cast<std::uint8_t>((CurrentAttribute & 0x8F) | ((colour & 7) << 4));
}

void ResetAttribute() { CurrentAttribute = StartupAttribute; }

void SetTextMode(int mode) {
    if (mode != 0 && mode != 1 && mode != 2 && mode != 3 && mode != 7) mode = 3;
    Registers r;
    r.set_ah(0x00);
    r.set_al(static_cast<std::uint8_t>(mode));
    Int10(r);
    View = {1, 1, ScreenWidth, ScreenHeight};
    CursorX = 1;
    CursorY = 1;
    CurrentAttribute = StartupAttribute;
}

Viewport CurrentViewport() { return View; }

int CursorScreenColumn() { return CursorX; }
int CursorScreenRow() { return CursorY; }

void PlaceCursorOnScreen(int column, int row) {
    if (column < 1 || column > ScreenWidth || row < 1 || row > ScreenHeight) return;
    CursorX = column;
    CursorY = row;
}

bool ConsoleInLineMode() { return LineMode; }

void ResetConsoleForTest() {
    ResetVideoMemory();
    View = {1, 1, ScreenWidth, ScreenHeight};
    CursorX = 1;
    CursorY = 1;
    LineMode = true;
    CurrentAttribute = 7;
    StartupAttribute = 7;
    StartupVideoMode = 3;
    BreakChecking = true;
}

}  // namespace platform
