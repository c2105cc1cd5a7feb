#pragma once
// The emulated video BIOS, interrupt 10h. It answers as a VGA in text mode 3
// (colour) or 7 (monochrome display); tests can make it answer as another
// adapter to reach the code paths a real CGA or MDA would take.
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

enum class Adapter { Vga, Ega, Cga, Mda };

// Which adapter the BIOS answers as. The default follows the backend: a VGA,
// in mode 7 when the display has no colour.
void SetEmulatedAdapter(Adapter adapter);
Adapter EmulatedAdapter();

// The current video mode (3 or 7 on the emulated VGA).
std::uint8_t CurrentVideoMode();

// The cursor shape last set with function 01h; bit 5 of the start line hides it.
struct CursorShape {
    std::uint8_t startLine = 6;
    std::uint8_t endLine = 7;
};
CursorShape CurrentCursorShape();
bool CursorVisible();

// The colour adapter's status port 3DAh: bit 0 display disabled (horizontal
// retrace), bit 3 vertical retrace. The emulated port toggles them so that a
// retrace wait always ends; tests may supply their own sequence.
std::uint8_t PortIn(std::uint16_t port);
using PortReader = std::uint8_t (*)(std::uint16_t port);
void SetPortReaderForTest(PortReader reader);

// Interrupt flag, for the retrace wait; counted so tests can see the pairing.
void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();

void ResetVideoBiosForTest();

}  // namespace platform
