// A small program on the real terminal backend for the end-to-end tests:
// it draws a screen in several attributes with box glyphs through the
// console, then writes the PC codes of the keys it reads until Esc.

#include <cstdio>
#include <string>
#include <variant>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/registers.h"
#include "platform/terminal/door_link.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminate.h"
#include "platform/video_bios.h"

namespace {

void WriteAt(int column, int row, std::uint8_t attribute, const std::string& text) {
    platform::MoveCursor(column, row);
    platform::CurrentAttribute = attribute;
    platform::WriteText(text);
}

void HideCursor() {
    platform::Registers r;
    r.set_ah(0x01);
    r.cx = 0x2000;
    platform::Int10(r);
}

}  // namespace

int main() {
    const auto door = platform::terminal::SetUpDoor(0, nullptr);
    if (const auto* refused = platform::terminal::RefusalOf(door)) {
        if (!refused->message.empty()) std::fprintf(stderr, "talquire: %s\n", refused->message.c_str());
        return refused->status;
    }
    platform::terminal::InstallTerminalBackend(std::get<platform::terminal::DoorSetup>(door));
    platform::StartConsole();
    platform::ApplyStartupConsoleSettings();
    platform::WriteText("probe starting\r\n");
    platform::CurrentAttribute = 0x07;
    platform::ClearViewport();
    HideCursor();

    WriteAt(1, 1, 0x1F, "\xC9" + std::string(30, '\xCD') + "\xBB");
    WriteAt(1, 2, 0x1F, "\xBA");
    WriteAt(2, 2, 0x1E, " Yellow on blue ");
    WriteAt(18, 2, 0x4F, "White on red");
    WriteAt(31, 2, 0x1F, "\xBA");
    WriteAt(1, 3, 0x1F, "\xC8" + std::string(30, '\xCD') + "\xBC");
    WriteAt(1, 5, 0x70, "Black on grey");
    WriteAt(20, 5, 0x8A, "Blinking green");
    WriteAt(1, 6, 0x07, std::string("Glyphs: \x01\x10\x11\x1B\x7F\xFE\xB0\xDB"));
    WriteAt(1, 8, 0x0E, "Keys:");

    std::string line;
    for (;;) {
        const std::uint8_t ch = platform::ReadKeyRaw();
        char code[16];
        if (ch == 0) std::snprintf(code, sizeof code, " 0:%d", platform::ReadKeyRaw());
        else std::snprintf(code, sizeof code, " %d", ch);
        line += code;
        WriteAt(7, 8, 0x0E, line);
        if (ch == 27) break;
    }
    WriteAt(1, 10, 0x07, "Done.");
    platform::Terminate(0);
}
