#pragma once
// The emulated video BIOS, interrupt 10h. It answers as a VGA in text mode 3
// (colour) or 7 (monochrome display); a test can make it answer as another
// adapter (platform/pc.h) to reach the code paths a real CGA or MDA would take.
// It keeps the hardware cursor, which the console moves.
//
// Functions:
//   00h set video mode (AL)            01h set cursor shape (CH start, CL end)
//   02h set cursor position (DH, DL)   03h get cursor position and shape
//   08h read character (AL) and attribute (AH) at the cursor, page 0
//   0Fh get video mode (AL mode, AH columns, BH page)
//   12h BL=10h EGA information; BL=32h video addressing (VGA)
//   1Ch AL=00h save/restore state buffer size (VGA)

#include <cstdint>

#include "platform/registers.h"

namespace platform {

void Int10(Registers& registers);

// The cursor shape last set with function 01h; bit 5 of the start line hides it.
struct CursorShape {
    std::uint8_t startLine = 6;
    std::uint8_t endLine = 7;
};
CursorShape CurrentCursorShape();
bool CursorVisible();

// The hardware cursor in screen coordinates, 1-based.
int CursorScreenColumn();
int CursorScreenRow();
void PlaceCursorOnScreen(int column, int row);

// The colour adapter's status port 3DAh: bit 0 display disabled (horizontal
// retrace), bit 3 vertical retrace. The emulated port toggles them so that a
// retrace wait always ends.
std::uint8_t PortIn(std::uint16_t port);

// Interrupt flag, for the retrace wait.
void DisableInterrupts();
void EnableInterrupts();

}  // namespace platform
