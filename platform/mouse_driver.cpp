#include "platform/mouse_driver.h"

#include <algorithm>
#include <array>

#include "platform/pc.h"

namespace platform {
namespace {

constexpr int PixelsPerCell = 8;
constexpr int VirtualWidth = 640;
constexpr int VirtualHeight = 200;
constexpr int WheelRows = 3;

MouseDriverState& Mouse() { return ThePc().mouse; }

// Bits as the PC driver numbers the buttons: 0 left, 1 right, 2 middle.
std::uint16_t BitOf(MouseButton button) {
    switch (button) {
    case MouseButton::Left: return 1;
    case MouseButton::Right: return 2;
    case MouseButton::Middle: return 4;
    default: return 0;
    }
}

void MovePointerBy(int columns, int rows) {
    MouseDriverState& mouse = Mouse();
    mouse.pointerX = std::clamp(mouse.pointerX + columns * PixelsPerCell, 0, VirtualWidth - 1);
    mouse.pointerY = std::clamp(mouse.pointerY + rows * PixelsPerCell, 0, VirtualHeight - 1);
}

// Real movement moves the virtual pointer by the same number of cells; the
// first report only sets the reference point.
void FollowTerminalPointer(int column, int row) {
    if (column <= 0 || row <= 0) return;
    MouseDriverState& mouse = Mouse();
    if (mouse.lastTerminalColumn > 0 && mouse.lastTerminalRow > 0)
        MovePointerBy(column - mouse.lastTerminalColumn, row - mouse.lastTerminalRow);
    mouse.lastTerminalColumn = column;
    mouse.lastTerminalRow = row;
}

// Function 0: pointer to the middle, buttons up, no presses. Where the
// terminal last saw the pointer is the terminal's, and stays.
void Reset() {
    MouseDriverState& mouse = Mouse();
    mouse.pointerX = VirtualWidth / 2;
    mouse.pointerY = VirtualHeight / 2;
    mouse.buttonBits = 0;
    mouse.pressCounts.fill(0);
    mouse.lastPressX.fill(0);
    mouse.lastPressY.fill(0);
}

}  // namespace

void Int33(Registers& r) {
    MouseDriverState& mouse = Mouse();
    if (!mouse.installed) return;
    switch (r.ax) {
    case 0x0000:  // reset and status
        Reset();
        r.ax = 0xFFFF;
        r.bx = 2;
        break;
    case 0x0003:  // position and button status
        mouse.polled = true;
        r.bx = mouse.buttonBits;
        r.cx = static_cast<std::uint16_t>(mouse.pointerX);
        r.dx = static_cast<std::uint16_t>(mouse.pointerY);
        break;
    case 0x0004:  // set pointer position
        mouse.pointerX = std::clamp(static_cast<int>(static_cast<std::int16_t>(r.cx)), 0, VirtualWidth - 1);
        mouse.pointerY = std::clamp(static_cast<int>(static_cast<std::int16_t>(r.dx)), 0, VirtualHeight - 1);
        break;
    case 0x0005: {  // button press data
        const std::uint16_t button = r.bx;
        r.ax = mouse.buttonBits;
        if (button < mouse.pressCounts.size()) {
            r.bx = mouse.pressCounts[button];
            r.cx = static_cast<std::uint16_t>(mouse.lastPressX[button]);
            r.dx = static_cast<std::uint16_t>(mouse.lastPressY[button]);
            mouse.pressCounts[button] = 0;
        } else {
            r.bx = 0;
        }
        break;
    }
    default:
        break;
    }
}

std::uint16_t InterruptVectorOffset(std::uint8_t vector) {
    // Only the mouse vector matters to the program; the others point
    // somewhere in the BIOS.
    if (vector == 0x33) return Mouse().installed ? 0x0130 : 0;
    return 0xFEA5;
}

void InstallMouseDriver(bool present) {
    Mouse().installed = present;
    Reset();
}

void MouseDriverEvent(const MouseEvent& event) {
    MouseDriverState& mouse = Mouse();
    if (!mouse.installed) return;
    FollowTerminalPointer(event.column, event.row);
    switch (event.action) {
    case MouseAction::Press: {
        const std::uint16_t bit = BitOf(event.button);
        if (bit == 0) break;
        mouse.buttonBits |= bit;
        const auto index = static_cast<std::size_t>(event.button);
        ++mouse.pressCounts[index];
        mouse.lastPressX[index] = mouse.pointerX;
        mouse.lastPressY[index] = mouse.pointerY;
        break;
    }
    case MouseAction::Release:
        // Terminals that cannot say which button went up report "none".
        if (event.button == MouseButton::None) mouse.buttonBits = 0;
        else mouse.buttonBits &= static_cast<std::uint16_t>(~BitOf(event.button));
        break;
    case MouseAction::Motion:
        break;
    case MouseAction::WheelUp:
        MovePointerBy(0, -WheelRows);
        break;
    case MouseAction::WheelDown:
        MovePointerBy(0, WheelRows);
        break;
    }
}

bool MouseDriverWantsReports() { return Mouse().installed && Mouse().polled; }

void MouseDriverNoteBlockingRead() { Mouse().polled = false; }

}  // namespace platform
