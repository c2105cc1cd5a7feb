// The program entry: the viewer on the emulated PC, shown on the terminal.

#include "app/viewer.h"
#include "platform/terminal/terminal_backend.h"

int main(int argc, char** argv) {
    platform::terminal::InstallTerminalBackend(argc, argv);
    app::RunViewer(argc, argv);
}
