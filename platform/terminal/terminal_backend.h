#pragma once
// The emulated PC shown on a real terminal: standard input decoded into
// PC keys and mouse reports, the cell screen presented as frames on
// standard output, every way out restoring the terminal.
//
// When standard output is not a terminal, or TERM is dumb, nothing but plain
// UTF-8 text is ever written (the screen's rows at each frame point once the
// program has taken the screen), unless TALQUIRE_CHARSET says a terminal is
// at the other end of a door link. TALQUIRE_CHARSET=cp437 speaks to a BBS terminal: CP437
// bytes both ways, ANSI-BBS colours, no mouse. A link that cannot tell its
// size is taken to be 80 x 25.

#include <chrono>
#include <string>

#include "platform/backend.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/plain_frames.h"
#include "platform/terminal/renderer.h"

namespace platform::terminal {

class TerminalBackend final : public Backend {
public:
    TerminalBackend(int inputFd, int outputFd);
    ~TerminalBackend() override;

    void WaitForInput(int timeoutMs) override;
    void Sleep(int ms) override;
    void Bell() override;
    void LineText(std::string_view cp437) override;
    void EnterFullScreen() override;
    [[noreturn]] void Exit(int code) override;
    bool ColourDisplay() const override { return colour_; }
    bool MouseCapable() const override { return mouseCapable_; }
    // Standard output is a socket or pipe that a charset setting says has a
    // terminal at its other end.
    bool DoorLink() const { return outputTerminal_ && !isattyOutput_; }

private:
    void Present(bool last = false);
    void Flush();
    [[noreturn]] void OutputClosed();
    void TakeSignals();
    void ReadSize();
    void SetMouseReporting(bool on);
    bool Deliver();
    bool BbsTerminal() const { return charset_.charset == TerminalCharset::Cp437; }
    std::string_view PlainNewline() const;

    int in_, out_;
    CharsetSetting charset_;
    bool inputTerminal_, isattyOutput_, outputTerminal_;
    bool colour_, mouseCapable_;
    bool fullScreen_ = false;
    bool exited_ = false;
    bool inputEnded_ = false;
    bool mouseReporting_ = false;
    bool pendingReturn_ = false;
    int columns_ = 80, rows_ = 25;
    bool noticeShown_ = false;
    int bells_ = 0;
    long writes_ = 0;     // frames and lines written so far
    int idlePolls_ = 0;   // polling waits in a row that found nothing
    std::string output_;
    KeyDecoder decoder_;
    FrameRenderer renderer_;
    PlainFrames plain_;
    std::chrono::steady_clock::time_point lastTick_;
};

// Creates the process's terminal backend over standard input and output,
// installs it with the signal handlers, and installs the mouse driver when
// the terminal can report a mouse. app/main.cpp calls this first.
TerminalBackend& InstallTerminalBackend();

// What the environment says about the display, for the backend and tests.
bool TerminalHasColour(const char* term, const char* noColor);

}  // namespace platform::terminal
