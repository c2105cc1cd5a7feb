#pragma once
// The emulated mouse driver, interrupt 33h. It keeps a virtual pointer in
// pixels on a 640 x 200 screen, 8 pixels per text cell: real movement seen
// by the terminal moves it by the same number of cells, function 4 places
// it, the wheel moves it three rows. Buttons keep their state and their
// press counts as functions 3 and 5 report them.
//
// Functions:
//   0 reset and status      out AX FFFFh when installed, BX buttons (2)
//   3 position and buttons  out BX bits 0 left, 1 right, 2 middle; CX x; DX y
//   4 set pointer position  in CX x, DX y
//   5 button press data     in BX button (0 left, 1 right, 2 middle);
//                           out AX button state, BX presses since last call,
//                           CX, DX position at the last press

#include <cstdint>

#include "platform/registers.h"

namespace platform {

void Int33(Registers& registers);

// The offset word of an interrupt vector, as the table at 0000:0000 holds it.
// Interrupt 33h's is non-zero only while a driver is installed.
std::uint16_t InterruptVectorOffset(std::uint8_t vector);

// Installs or removes the driver (done at start-up from what the backend
// reports: an interactive terminal that can report a mouse).
void InstallMouseDriver(bool present);

// What the terminal saw, in 1-based terminal cells.
enum class MouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2, None = 3 };
enum class MouseAction : std::uint8_t { Press, Release, Motion, WheelUp, WheelDown };
struct MouseEvent {
    MouseAction action = MouseAction::Motion;
    MouseButton button = MouseButton::None;
    int column = 0;  // 1-based terminal cell; 0 when unknown
    int row = 0;
};
void MouseDriverEvent(const MouseEvent& event);

// Mouse reporting is wanted by the terminal only while somebody polls the
// driver (function 3) between waits for input; a blocking key read turns
// it off, so text selection works everywhere else.
bool MouseDriverWantsReports();
void MouseDriverNoteBlockingRead();

}  // namespace platform
