#include "platform/video_bios.h"

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/video_memory.h"

namespace platform {
namespace {

bool AdapterChosen = false;
Adapter TheAdapter = Adapter::Vga;
bool ModeChosen = false;
std::uint8_t VideoMode = 3;
CursorShape Shape{};
PortReader TestPortReader = nullptr;
std::uint8_t StatusToggle = 0;
bool InterruptFlag = true;

Adapter ActiveAdapter() {
    if (!AdapterChosen) return Adapter::Vga;
    return TheAdapter;
}

std::uint8_t ActiveMode() {
    if (ModeChosen) return VideoMode;
    if (ActiveAdapter() == Adapter::Mda) return 7;
    return CurrentBackend().ColourDisplay() ? 3 : 7;
}

}  // namespace

void Int10(Registers& r) {
    switch (r.ah()) {
    case 0x00:  // set video mode: clears the screen, cursor home
        VideoMode = r.al();
        ModeChosen = true;
        ResetVideoMemory();
        PlaceCursorOnScreen(1, 1);
        break;
    case 0x01:  // set cursor shape
        Shape.startLine = r.ch();
        Shape.endLine = r.cl();
        break;
    case 0x02:  // set cursor position, page 0, 0-based
        PlaceCursorOnScreen(r.dl() + 1, r.dh() + 1);
        break;
    case 0x03:  // get cursor position and shape
        r.set_dh(static_cast<std::uint8_t>(CursorScreenRow() - 1));
        r.set_dl(static_cast<std::uint8_t>(CursorScreenColumn() - 1));
        r.set_ch(Shape.startLine);
        r.set_cl(Shape.endLine);
        break;
    case 0x08:  // read character and attribute at the cursor
        r.set_al(CellChar(CursorScreenColumn(), CursorScreenRow()));
        r.set_ah(CellAttr(CursorScreenColumn(), CursorScreenRow()));
        break;
    case 0x0F:  // get video mode
        r.set_al(ActiveMode());
        r.set_ah(ScreenWidth);
        r.set_bh(0);
        break;
    case 0x12:
        if (r.bl() == 0x32) {  // video addressing: only a VGA knows it
            if (ActiveAdapter() == Adapter::Vga) r.set_al(0x12);
        } else if (r.bl() == 0x10) {  // EGA information
            if (ActiveAdapter() == Adapter::Vga || ActiveAdapter() == Adapter::Ega) {
                r.set_bh(ActiveMode() == 7 ? 1 : 0);
                r.set_bl(3);       // 256K
                r.cx = 0x0009;     // feature bits 0, switches 9: colour display
            }
        }
        break;
    case 0x1C:  // save/restore state buffer size, VGA only
        if (r.al() == 0x00 && ActiveAdapter() == Adapter::Vga) {
            r.set_al(0x1C);
            r.bx = 12;
        }
        break;
    default:
        break;
    }
}

void SetEmulatedAdapter(Adapter adapter) {
    TheAdapter = adapter;
    AdapterChosen = true;
}

Adapter EmulatedAdapter() { return ActiveAdapter(); }

std::uint8_t CurrentVideoMode() { return ActiveMode(); }

CursorShape CurrentCursorShape() { return Shape; }

bool CursorVisible() { return (Shape.startLine & 0x20) == 0; }

std::uint8_t PortIn(std::uint16_t port) {
    if (TestPortReader) return TestPortReader(port);
    if (port == 0x3DA) {
        // Walk through "in display", "horizontal retrace", "vertical retrace"
        // so that any wait for a change of bit 0 or bit 3 ends.
        StatusToggle = static_cast<std::uint8_t>((StatusToggle + 1) % 4);
        static constexpr std::uint8_t Phases[4] = {0x00, 0x01, 0x00, 0x09};
        return Phases[StatusToggle];
    }
    return 0xFF;
}

void SetPortReaderForTest(PortReader reader) { TestPortReader = reader; }

void DisableInterrupts() { InterruptFlag = false; }
void EnableInterrupts() { InterruptFlag = true; }
bool InterruptsEnabled() { return InterruptFlag; }

void ResetVideoBiosForTest() {
    AdapterChosen = false;
    TheAdapter = Adapter::Vga;
    ModeChosen = false;
    VideoMode = 3;
    Shape = CursorShape{};
    TestPortReader = nullptr;
    StatusToggle = 0;
    InterruptFlag = true;
}

}  // namespace platform
