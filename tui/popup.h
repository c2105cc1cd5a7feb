#pragma once
// Framed popup windows with a drop shadow, title and footer, and the
// screen-wide services around them: the shaded fill, the centred title, the
// one whole-screen save buffer. Popup coordinates are absolute screen
// positions; the cell operations say when theirs are viewport-relative.

#include <cstdint>
#include <string_view>

#include "platform/video_memory.h"

namespace tui {

// One saved screen at a time; a second SaveScreen overwrites the first.
extern platform::VideoBytes ScreenSaveBuffer;

// Clears the rectangle in frameFg on frameBg, shades the shadow when asked
// and it fits (right <= 78, bottom <= 23), then draws the frame. Afterwards
// the viewport is the whole screen, the cursor at (1, 1) and
// CurrentAttribute the frame colour. The title and footer each hold one
// placement marker: "^" centred, "-" left, "+" right.
void DrawPopup(int left, int top, int right, int bottom, int frameFg, int frameBg, int titleAttr, int footerAttr,
               int style, std::string_view title, std::string_view footer, bool shadow);

// The frame, title and footer of DrawPopup, without clearing or shadow.
// Styles 1-9 pick a glyph set; any other draws blanks.
void DrawFrame(int left, int top, int right, int bottom, int frameFg, int frameBg, int titleAttr, int footerAttr,
               int style, std::string_view title, std::string_view footer);

// (b - a - E) / 2, E being the text's length made even, rounded toward zero.
int CentreOffset(std::string_view text, int a, int b);

// Makes the rectangle the viewport and clears it; the viewport stays set.
void ClearRect(int left, int top, int right, int bottom);

// Re-colours every cell of the rectangle as shadow, keeping its character.
void ShadeRect(int left, int top, int right, int bottom);

// The character at (col, row) of the viewport, as the video BIOS reads it.
std::uint8_t CellCharacter(int col, int row);

// The attribute at absolute (col, row), from the screen buffer.
std::uint8_t CellAttribute(int col, int row);

// Stores character in fg + 16 * bg into column 80 of row 25, which the
// console cannot write without scrolling; the cursor does not move.
void PutLastCell(int character, int fg, int bg);

// Writes count characters from the cursor in fg on bg and sets the last
// cell directly, so the screen never scrolls; 2000 paints every cell.
void FillScreen(int count, int character, int fg, int bg);

// Writes text on the viewport's row 1, centred for 80 columns, in
// CurrentAttribute; the cursor is put back.
void WriteCentredTitle(std::string_view text);

// Writes text at (col, row) of the viewport and puts the cursor back.
void WriteKeepingCursor(int col, int row, std::string_view text);

void SaveScreen();
void RestoreScreen();

}  // namespace tui
