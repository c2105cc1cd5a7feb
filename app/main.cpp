// The program entry: the viewer on the emulated PC, shown on the terminal.

#include <cstdio>
#include <variant>

#include "app/gnu_options.h"
#include "app/viewer.h"
#include "platform/terminal/door_link.h"
#include "platform/terminal/terminal_backend.h"

int main(int argc, char** argv) {
    // Answered before anything touches the terminal or the host's files.
    const std::string answer = app::GnuOptionText(argc, argv);
    if (!answer.empty()) return app::WriteGnuOptionText(answer);
    // A setting or link refused ends the program here, before anything is drawn.
    const auto door = platform::terminal::SetUpDoor(argc, argv);
    if (const auto* refused = platform::terminal::RefusalOf(door)) {
        if (!refused->message.empty()) std::fprintf(stderr, "talquire: %s\n", refused->message.c_str());
        return refused->status;
    }
    platform::terminal::InstallTerminalBackend(std::get<platform::terminal::DoorSetup>(door));
    app::RunViewer(argc, argv);
}
