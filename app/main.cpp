// The program entry: the viewer on the emulated PC, shown on the terminal.

#include "app/gnu_options.h"
#include "app/viewer.h"
#include "platform/terminal/terminal_backend.h"

int main(int argc, char** argv) {
    // Answered before anything touches the terminal or the host's files.
    const std::string answer = app::GnuOptionText(argc, argv);
    if (!answer.empty()) return app::WriteGnuOptionText(answer);
    platform::terminal::InstallTerminalBackend(argc, argv);
    app::RunViewer(argc, argv);
}
