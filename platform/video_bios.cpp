#include "platform/video_bios.h"

#include "platform/backend.h"
#include "platform/pc.h"
#include "platform/video_memory.h"

namespace platform {
namespace {

std::uint8_t ActiveMode() { return ThePc().bios.ActiveMode(CurrentBackend().ColourDisplay()); }

}  // namespace

void Int10(Registers& r) {
    VideoBiosState& bios = ThePc().bios;
    switch (r.ah()) {
    case 0x00:  // set video mode: clears the screen, cursor home
        bios.chosenMode = r.al();
        ThePc().video = BlankScreen();
        PlaceCursorOnScreen(1, 1);
        break;
    case 0x01:  // set cursor shape
        bios.shape.startLine = r.ch();
        bios.shape.endLine = r.cl();
        break;
    case 0x02:  // set cursor position, page 0, 0-based
        PlaceCursorOnScreen(r.dl() + 1, r.dh() + 1);
        break;
    case 0x03:  // get cursor position and shape
        r.set_dh(static_cast<std::uint8_t>(bios.cursorRow - 1));
        r.set_dl(static_cast<std::uint8_t>(bios.cursorColumn - 1));
        r.set_ch(bios.shape.startLine);
        r.set_cl(bios.shape.endLine);
        break;
    case 0x08:  // read character and attribute at the cursor
        r.set_al(CellChar(bios.cursorColumn, bios.cursorRow));
        r.set_ah(CellAttr(bios.cursorColumn, bios.cursorRow));
        break;
    case 0x0F:  // get video mode
        r.set_al(ActiveMode());
        r.set_ah(ScreenWidth);
        r.set_bh(0);
        break;
    case 0x12:
        if (r.bl() == 0x32) {  // video addressing: only a VGA knows it
            if (bios.adapter == Adapter::Vga) r.set_al(0x12);
        } else if (r.bl() == 0x10) {  // EGA information
            if (bios.adapter == Adapter::Vga || bios.adapter == Adapter::Ega) {
                r.set_bh(ActiveMode() == 7 ? 1 : 0);
                r.set_bl(3);       // 256K
                r.cx = 0x0009;     // feature bits 0, switches 9: colour display
            }
        }
        break;
    case 0x1C:  // save/restore state buffer size, VGA only
        if (r.al() == 0x00 && bios.adapter == Adapter::Vga) {
            r.set_al(0x1C);
            r.bx = 12;
        }
        break;
    default:
        break;
    }
}

CursorShape CurrentCursorShape() { return ThePc().bios.shape; }

bool CursorVisible() { return ThePc().bios.CursorVisible(); }

int CursorScreenColumn() { return ThePc().bios.cursorColumn; }
int CursorScreenRow() { return ThePc().bios.cursorRow; }

void PlaceCursorOnScreen(int column, int row) {
    if (column < 1 || column > ScreenWidth || row < 1 || row > ScreenHeight) return;
    ThePc().bios.cursorColumn = column;
    ThePc().bios.cursorRow = row;
}

std::uint8_t PortIn(std::uint16_t port) {
    VideoBiosState& bios = ThePc().bios;
    if (bios.portReader) return bios.portReader(port);
    if (port == 0x3DA) {
        // Walk through "in display", "horizontal retrace", "vertical retrace"
        // so that any wait for a change of bit 0 or bit 3 ends.
        bios.statusPhase = static_cast<std::uint8_t>((bios.statusPhase + 1) % 4);
        static constexpr std::uint8_t Phases[4] = {0x00, 0x01, 0x00, 0x09};
        return Phases[bios.statusPhase];
    }
    return 0xFF;
}

void DisableInterrupts() { ThePc().bios.interruptsEnabled = false; }
void EnableInterrupts() { ThePc().bios.interruptsEnabled = true; }

}  // namespace platform
