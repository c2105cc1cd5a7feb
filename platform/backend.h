#pragma once
// The seam between the emulated PC and the world outside it. The emulated
// services (console, keyboard, speaker, mouse driver, Terminate) call the
// installed backend at the few points where the outside must take part:
// waiting for input, pausing, ringing the bell, ending, and the plain lines
// written before the first full screen. The real terminal backend lives in
// platform/terminal/; tests install the headless one (platform/headless.h).

#include <string_view>

namespace platform {

class Backend {
public:
    virtual ~Backend() = default;

    // A frame point: bring the outside up to date with the cell screen, then
    // wait up to timeoutMs for input (negative: until some arrives or input
    // ends). Whatever arrives is handed to the keyboard (PushKey) and the
    // mouse driver (MouseDriverEvent) before this returns.
    virtual void WaitForInput(int timeoutMs) = 0;

    // A frame point, then a sleep of ms milliseconds.
    virtual void Sleep(int ms) = 0;

    // Byte 7 on the console.
    virtual void Bell() = 0;

    // Text that the console wrote while the screen is still in line mode
    // (before the first full screen): CP437 bytes, with 10 and 13 as written.
    virtual void LineText(std::string_view cp437) = 0;

    // The program has cleared the whole screen for its first full-screen
    // display: from here on the cell screen is what the user sees.
    virtual void EnterFullScreen() = 0;

    // The last frame point: show the final screen, restore the terminal and
    // end the process with the exit code. A test backend throws instead.
    [[noreturn]] virtual void Exit(int code) = 0;

    // Whether the outside can show colours (video mode 3) or only a
    // monochrome screen (mode 7), and whether a mouse can report.
    virtual bool ColourDisplay() const = 0;
    virtual bool MouseCapable() const = 0;
};

// The backend in use. Before one is installed, a null backend stands in: it
// never has input, writes line text to standard output and exits plainly.
Backend& CurrentBackend();
void InstallBackend(Backend* backend);

}  // namespace platform
