#pragma once
// The character set the caller's terminal expects, as TALQUIRE_CHARSET
// names it. Naming one at all says a terminal waits at the other end, even
// when standard output is a socket or a pipe (a BBS door link).

#include <optional>
#include <string_view>

#include "platform/terminal/refusal.h"

namespace platform::terminal {

enum class TerminalCharset : unsigned char {
    Utf8,   // a Unix terminal: glyphs as UTF-8, xterm's colours
    Cp437,  // a BBS terminal (SyncTERM and its kin): raw CP437 bytes, ANSI-BBS colours
};

struct CharsetSetting {
    TerminalCharset charset = TerminalCharset::Utf8;
    bool named = false;  // the variable was set (and not empty)
};

// The setting a value of TALQUIRE_CHARSET gives: "utf8", "utf-8" or "cp437"
// in any case; unset or empty is the default. Nothing for any other value.
std::optional<CharsetSetting> ParseCharsetSetting(const char* value);

// The setting of this process. An unknown value is refused (status 2):
// guessing would put the wrong bytes on a caller's screen.
OrRefusal<CharsetSetting> CharsetFromEnvironment();

}  // namespace platform::terminal
