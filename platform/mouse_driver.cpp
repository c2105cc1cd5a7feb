#include "platform/mouse_driver.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr int PixelsPerCell = 8;
constexpr int VirtualWidth = 640;
constexpr int VirtualHeight = 200;
constexpr int WheelRows = 3;

bool Installed = false;
int PointerX = 0;
int PointerY = 0;
std::uint16_t ButtonBits = 0;
std::array<std::uint16_t, 3> PressCounts{};
std::array<int, 3> LastPressX{};
std::array<int, 3> LastPressY{};
int LastTerminalColumn = 0;  // where the terminal last reported the pointer
int LastTerminalRow = 0;
bool Polled = false;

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
    PointerX = std::clamp(PointerX + columns * PixelsPerCell, 0, VirtualWidth - 1);
    PointerY = std::clamp(PointerY + rows * PixelsPerCell, 0, VirtualHeight - 1);
}

// Real movement moves the virtual pointer by the same number of cells; the
// first report only sets the reference point.
void FollowTerminalPointer(int column, int row) {
    if (column <= 0 || row <= 0) return;
    if (LastTerminalColumn > 0 && LastTerminalRow > 0)
        MovePointerBy(column - LastTerminalColumn, row - LastTerminalRow);
    LastTerminalColumn = column;
    LastTerminalRow = row;
}

void Reset() {
    PointerX = VirtualWidth / 2;
    PointerY = VirtualHeight / 2;
    ButtonBits = 0;
    PressCounts.fill(0);
    LastPressX.fill(0);
    LastPressY.fill(0);
}

}  // namespace

void Int33(Registers& r) {
    if (!Installed) return;
    switch (r.ax) {
    case 0x0000:  // reset and status
        Reset();
        r.ax = 0xFFFF;
        r.bx = 2;
        break;
    case 0x0003:  // position and button status
        Polled = true;
        r.bx = ButtonBits;
        r.cx = static_cast<std::uint16_t>(PointerX);
        r.dx = static_cast<std::uint16_t>(PointerY);
        break;
    case 0x0004:  // set pointer position
        PointerX = std::clamp(static_cast<int>(static_cast<std::int16_t>(r.cx)), 0, VirtualWidth - 1);
        PointerY = std::clamp(static_cast<int>(static_cast<std::int16_t>(r.dx)), 0, VirtualHeight - 1);
        break;
    case 0x0005: {  // button press data
        const std::uint16_t button = r.bx;
        r.ax = ButtonBits;
        if (button < PressCounts.size()) {
            r.bx = PressCounts[button];
            r.cx = static_cast<std::uint16_t>(LastPressX[button]);
            r.dx = static_cast<std::uint16_t>(LastPressY[button]);
            PressCounts[button] = 0;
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
    if (vector == 0x33) return Installed ? 0x0130 : 0;
    return 0xFEA5;
}

void InstallMouseDriver(bool present) {
    Installed = present;
    Reset();
}

bool MouseDriverInstalled() { return Installed; }

void MouseDriverEvent(const MouseEvent& event) {
    if (!Installed) return;
    FollowTerminalPointer(event.column, event.row);
    switch (event.action) {
    case MouseAction::Press: {
        const std::uint16_t bit = BitOf(event.button);
        if (bit == 0) break;
        ButtonBits |= bit;
        const auto index = static_cast<std::size_t>(event.button);
        ++PressCounts[index];
        LastPressX[index] = PointerX;
        LastPressY[index] = PointerY;
        break;
    }
    case MouseAction::Release:
        // Terminals that cannot say which button went up report "none".
        if (event.button == MouseButton::None) ButtonBits = 0;
        else ButtonBits &= static_cast<std::uint16_t>(~BitOf(event.button));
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

bool MouseDriverWantsReports() { return Installed && Polled; }

void MouseDriverNoteBlockingRead() { Polled = false; }

int MousePixelX() { return PointerX; }
int MousePixelY() { return PointerY; }

void ResetMouseDriverForTest() {
    Installed = false;
    Reset();
    LastTerminalColumn = 0;
    LastTerminalRow = 0;
    Polled = false;
}

}  // namespace platform
