#pragma once
// The emulated PC shown on a real terminal: standard input decoded into
// PC keys and mouse reports, the cell screen presented as frames on
// standard output, every way out restoring the terminal.
//
// The terminal is described once, at start-up (terminal_description.h);
// everything written follows the description. When standard output is not
// a terminal nothing but plain UTF-8 text is ever written, unless the link
// settings say a terminal is at the other end of a door link.
// TALQUIRE_CHARSET=cp437 speaks to a BBS terminal: CP437 bytes both ways,
// ANSI-BBS colours, no mouse. A link that cannot tell its size is taken to
// be 80 x 25.

#include <chrono>
#include <string>

#include "platform/backend.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/link_settings.h"
#include "platform/terminal/locale_charset.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_description.h"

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
    bool LineTextAlways() const override { return !outputTerminal_; }
    void ScreenCleared() override;
    // A caller's terminal at the far end of a BBS (link_settings.h).
    bool DoorLink() const { return IsDoorLink(link_); }
    const TerminalDescription& Description() const { return description_; }

private:
    void Present(bool last = false);
    void Flush();
    void TakeSignals();
    void ReadSize();
    void SetMouseReporting(bool on);
    bool Deliver();

    int in_, out_;
    LinkSettings link_;
    LocaleCharset locale_;
    TerminalDescription description_;
    bool inputTerminal_, isattyOutput_, outputTerminal_;
    bool colour_, mouseCapable_;
    bool fullScreen_ = false;
    bool exited_ = false;
    bool inputEnded_ = false;
    bool mouseReporting_ = false;
    bool pendingReturn_ = false;
    int columns_ = 80, rows_ = 25;
    bool sizeKnown_ = false;  // the link told the size (a socket cannot)
    bool noticeShown_ = false;
    int bells_ = 0;
    long writes_ = 0;     // frames and lines written so far
    int idlePolls_ = 0;   // polling waits in a row that found nothing
    std::string output_;
    KeyDecoder decoder_;
    FrameRenderer renderer_;
    std::chrono::steady_clock::time_point lastTick_;
};

// Creates the process's terminal backend over standard input and output,
// installs it with the signal handlers, and installs the mouse driver when
// the terminal can report a mouse. app/main.cpp calls this first.
TerminalBackend& InstallTerminalBackend();

}  // namespace platform::terminal
