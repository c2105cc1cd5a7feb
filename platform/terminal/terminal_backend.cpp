#include "platform/terminal/terminal_backend.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/tty.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"

namespace platform::terminal {
namespace {

constexpr std::string_view MouseOn = "\033[?1003h\033[?1006h";
constexpr std::string_view MouseOff = "\033[?1003l\033[?1006l";

bool Equal(const char* a, const char* b) { return a && std::strcmp(a, b) == 0; }

bool EndsWith(std::string_view s, std::string_view tail) { return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail; }

// A polling wait (KeyAvailable) that keeps finding nothing to do: after
// IdlePollsBeforeLonger of them in a row (half a second of the pick list
// left alone) each waits IdlePollMs instead. Input, a signal and the Esc
// timer still end a wait at once, so no key is later; only the caller's
// loop wakes ten times a second instead of a hundred while nobody types.
constexpr int IdlePollsBeforeLonger = 50;
constexpr int IdlePollMs = 100;

// The empty screen the program leaves on its way out is the terminal's own:
// erased with the pen reset, so a light terminal is not left a black slab.
constexpr std::string_view EraseInDefaultColours = "\033[0m\033[2J";

// Nothing on the screen shows: blanks on black, none of them underlined (the
// monochrome adapter underlines foreground 1 on black).
bool ScreenIsBlank(const VideoBytes& cells) {
    for (std::size_t i = 0; i < cells.size(); i += 2) {
        const std::uint8_t character = cells[i], attribute = cells[i + 1];
        if ((character != ' ' && character != 0) || (attribute & 0x70) != 0 || (attribute & 0x07) == 1) return false;
    }
    return true;
}

int MsSince(std::chrono::steady_clock::time_point then, std::chrono::steady_clock::time_point now) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count());
}

}  // namespace

bool TerminalHasColour(const char* term, const char* noColor) {
    if (noColor && *noColor) return false;
    if (!term || !*term || Equal(term, "dumb")) return false;
    const std::string_view t(term);
    // Without terminfo: the DEC terminals and the explicit monochrome entries.
    if (t.starts_with("vt") || EndsWith(t, "-m") || EndsWith(t, "-mono") || t.find("-m-") != std::string_view::npos)
        return false;
    return true;
}

TerminalBackend::TerminalBackend(int inputFd, int outputFd)
    : in_(inputFd), out_(outputFd), charset_(CharsetFromEnvironment()), inputTerminal_(isatty(inputFd) != 0),
      isattyOutput_(isatty(outputFd) != 0),
      // A dumb terminal shows text and nothing else. TERM describes the
      // sysop's console, so a door link (a charset named) is a terminal.
      outputTerminal_(charset_.named || (isattyOutput_ && !Equal(std::getenv("TERM"), "dumb"))),
      decoder_(charset_.charset),
      renderer_(BbsTerminal() ? RenderDialect::AnsiBbs : RenderDialect::Xterm) {
    const char* term = std::getenv("TERM");
    const char* noColor = std::getenv("NO_COLOR");
    // TERM describes the sysop's console, not a caller's BBS terminal,
    // which always has the PC's colours.
    colour_ = BbsTerminal() ? !(noColor && *noColor) : TerminalHasColour(term, noColor);
    mouseCapable_ = !BbsTerminal() && inputTerminal_ && isatty(outputFd) && term && *term && !Equal(term, "dumb");
    lastTick_ = std::chrono::steady_clock::now();
    // Only the user knows whether the terminal has REP; a BBS terminal gets
    // the ANSI.SYS sequences and nothing newer.
    renderer_.SetRepeat(!BbsTerminal() && Equal(std::getenv("TALQUIRE_REPEAT"), "1"));
    // Until the first full screen the program is an ordinary command-line
    // one: nothing but its plain lines reaches the terminal, on the way in
    // or out, so the restore sequences are armed only in EnterFullScreen.
    SetRestoreOutput(out_, false);
    SetRestoreCursor(0, 0);
    ReadSize();
}

TerminalBackend::~TerminalBackend() {
    if (exited_) return;
    // A program that returns from main instead of calling Exit.
    if (fullScreen_) Present(true);
    Flush();
    RestoreTerminal();
}

void TerminalBackend::Flush() {
    const char* data = output_.data();
    std::size_t left = output_.size();
    while (left > 0) {
        const ssize_t n = write(out_, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A BBS may hand over its socket non-blocking: wait until the
                // link takes more rather than lose the rest of the frame.
                struct pollfd ready = {out_, POLLOUT, 0};
                if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
            }
            // The reader of a pipe went away (`| head`) in a program whose
            // parent has SIGPIPE ignored: end as SIGPIPE would have.
            if (errno == EPIPE && !DoorLink()) OutputClosed();
            break;  // nobody to show it to
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (!output_.empty()) ++writes_;
    output_.clear();
}

void TerminalBackend::ReadSize() {
    struct winsize size;
    std::memset(&size, 0, sizeof size);
    if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        columns_ = size.ws_col;
        rows_ = size.ws_row;
    } else {
        columns_ = ScreenWidth;
        rows_ = ScreenHeight;
    }
}

void TerminalBackend::TakeSignals() {
    const SignalNotes notes = TakeSignalNotes();
    if (notes.continued) {
        // Back from a stop: the shell had the terminal meanwhile.
        if (fullScreen_ && inputTerminal_) EnterRawMode(in_);
        if (fullScreen_) {
            mouseReporting_ = false;
            renderer_.Invalidate();
            noticeShown_ = false;
        }
    }
    if (notes.resized) {
        ReadSize();
        renderer_.Invalidate();
        noticeShown_ = false;
    }
}

void TerminalBackend::SetMouseReporting(bool on) {
    if (!mouseCapable_ || !fullScreen_ || on == mouseReporting_) return;
    output_.append(on ? MouseOn : MouseOff);
    mouseReporting_ = on;
}

void TerminalBackend::Present(bool last) {
    if (pendingReturn_ && (fullScreen_ || last)) {
        if (outputTerminal_) output_.push_back('\r');
        pendingReturn_ = false;
    }
    if (!outputTerminal_ || !fullScreen_) {
        if (!outputTerminal_ && fullScreen_) plain_.Render(VideoMemory(), output_, PlainNewline());
        // A bell is sound, not an escape sequence: a dumb terminal rings it.
        if (isattyOutput_ || outputTerminal_) output_.append(static_cast<std::size_t>(bells_), '\a');
        bells_ = 0;
        Flush();
        return;
    }
    if (columns_ < ScreenWidth || rows_ < ScreenHeight) {
        if (!noticeShown_) {
            char notice[96];
            std::snprintf(notice, sizeof notice, "Please make the terminal at least %d x %d (it is %d x %d).",
                          ScreenWidth, ScreenHeight, columns_, rows_);
            std::string text(notice);
            if (text.size() > static_cast<std::size_t>(columns_)) text.resize(static_cast<std::size_t>(columns_));
            output_ += "\033[0m\033[H\033[2J\033[?25h";
            output_ += text;
            renderer_.Invalidate();
            noticeShown_ = true;
        }
        output_.append(static_cast<std::size_t>(bells_), '\a');
        bells_ = 0;
        SetRestoreCursor(0, 0);
        Flush();
        return;
    }
    if (last && ScreenIsBlank(VideoMemory())) {
        output_.append(EraseInDefaultColours);
        output_.append(static_cast<std::size_t>(bells_), '\a');
        bells_ = 0;
        renderer_.Invalidate();
        SetRestoreCursor(CursorScreenColumn(), CursorScreenRow());
        Flush();
        return;
    }
    PcScreenView view;
    view.cells = &VideoMemory();
    view.cursorColumn = CursorScreenColumn();
    view.cursorRow = CursorScreenRow();
    view.cursorVisible = CursorVisible();
    view.bells = bells_;
    view.colour = CurrentVideoMode() != 7;
    renderer_.Render(view, output_, last);
    bells_ = 0;
    SetRestoreCursor(view.cursorColumn, view.cursorRow);
    Flush();
}

bool TerminalBackend::Deliver() {
    bool any = false;
    for (const auto& item : decoder_.TakeDecoded()) {
        if (const auto* key = std::get_if<PcKey>(&item)) PushKey(*key);
        else MouseDriverEvent(std::get<MouseEvent>(item));
        any = true;
    }
    return any;
}

void TerminalBackend::WaitForInput(int timeoutMs) {
    TakeSignals();
    if (inputTerminal_ && !RawModeOn()) EnterRawMode(in_);
    SetMouseReporting(MouseDriverWantsReports());
    const long writesBefore = writes_;
    Present();
    if (inputEnded_) Exit(1);

    if (timeoutMs < 0 || writes_ != writesBefore) idlePolls_ = 0;
    else if (idlePolls_ >= IdlePollsBeforeLonger) timeoutMs = std::max(timeoutMs, IdlePollMs);
    if (timeoutMs >= 0) ++idlePolls_;  // until something arrives

    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int wait = -1;
        const auto now = std::chrono::steady_clock::now();
        if (timeoutMs >= 0) wait = std::max(0, timeoutMs - MsSince(start, now));
        if (decoder_.HasPending()) {
            const int escape = decoder_.MsUntilTimeout();
            wait = wait < 0 ? escape : std::min(wait, escape);
        }
        struct pollfd fds[2] = {{in_, POLLIN, 0}, {SignalPipe(), POLLIN, 0}};
        const int ready = poll(fds, SignalPipe() >= 0 ? 2 : 1, wait);
        const auto after = std::chrono::steady_clock::now();
        if (decoder_.HasPending() || decoder_.AwaitingLineEnd()) decoder_.Timeout(MsSince(lastTick_, after));
        lastTick_ = after;

        if (ready > 0 && (fds[1].revents & POLLIN)) {
            TakeSignals();
            Present();
        }
        if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[4096];
            const ssize_t n = read(in_, buffer, sizeof buffer);
            if (n > 0) {
                decoder_.Add(std::string_view(buffer, static_cast<std::size_t>(n)));
                lastTick_ = std::chrono::steady_clock::now();
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                inputEnded_ = true;
                decoder_.Timeout(EscapeTimeoutMs);  // what was held is all there will be
            }
        } else if (ready < 0 && errno != EINTR) {
            inputEnded_ = true;
        }
        if (Deliver()) {
            idlePolls_ = 0;
            return;
        }
        if (inputEnded_) Exit(1);
        if (timeoutMs >= 0 && MsSince(start, std::chrono::steady_clock::now()) >= timeoutMs) return;
    }
}

void TerminalBackend::Sleep(int ms) {
    TakeSignals();
    Present();
    if (ms <= 0) return;
    struct timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// However many bells were rung since the last frame, the terminal hears
// one: a record full of byte 7 rings on every cell it writes.
void TerminalBackend::Bell() { bells_ = 1; }

std::string_view TerminalBackend::PlainNewline() const {
    // A terminal in raw mode (or a door link, which has no line discipline)
    // needs CR LF spelled out; a cooked terminal adds the CR itself, and a
    // file or pipe gets plain lines.
    const bool spellOutReturn = isattyOutput_ ? RawModeOn() : outputTerminal_;
    return spellOutReturn ? "\r\n" : "\n";
}

void TerminalBackend::LineText(std::string_view text) {
    const std::string_view newline = PlainNewline();
    for (char ch : text) {
        const auto byte = static_cast<std::uint8_t>(ch);
        if (pendingReturn_) {
            pendingReturn_ = false;
            if (byte == 10) {
                output_.append(newline);
                continue;
            }
            if (outputTerminal_) output_.push_back('\r');
        }
        switch (byte) {
        case 13: pendingReturn_ = true; break;
        case 10: output_.append(newline); break;
        case 7: break;  // the console rings the bell itself
        case 8:
            if (outputTerminal_) output_.push_back('\b');
            break;
        default:
            if (BbsTerminal()) output_.push_back(static_cast<char>(Cp437SafeByte(byte)));
            else output_.append(Cp437Utf8(byte));
            break;
        }
    }
}

void TerminalBackend::EnterFullScreen() {
    Present();  // the last plain lines
    fullScreen_ = true;
    if (!outputTerminal_) return;  // the screen's rows as lines from here on
    SetRestoreOutput(out_, true);
    SetRestoreForBbsTerminal(BbsTerminal());
    // Modes a crashed program may have left on (mouse reporting floods the
    // shell) are reset before the first frame. A BBS terminal never had them.
    if (!BbsTerminal()) output_.append(StartupReset);
    if (inputTerminal_) EnterRawMode(in_);
    ReadSize();
    renderer_.Invalidate();
}

void TerminalBackend::OutputClosed() {
    RestoreTerminal();
    exited_ = true;
    std::exit(128 + SIGPIPE);
}

void TerminalBackend::Exit(int code) {
    Present(true);
    RestoreTerminal();
    exited_ = true;
    std::exit(code);
}

TerminalBackend& InstallTerminalBackend() {
    static TerminalBackend backend(STDIN_FILENO, STDOUT_FILENO);
    InstallBackend(&backend);
    InstallSignalHandlers();
    // A caller who hangs up must end the program the way end of input does,
    // not kill it with SIGPIPE on the next frame.
    if (backend.DoorLink()) std::signal(SIGPIPE, SIG_IGN);
    InstallMouseDriver(backend.MouseCapable());
    return backend;
}

}  // namespace platform::terminal
