#pragma once
// What kind of link the program's terminal is on. A door link is a caller's
// terminal at the far end of a BBS: the BBS may relay the door's output
// (turning LF into CR LF, CR into CR NUL), and TERM describes the sysop's
// console, not the caller's terminal. A telnet link carries the telnet
// protocol, whose command byte 255 must be doubled to stand for itself.

#include <optional>
#include <string>

#include "platform/terminal/charset.h"

namespace platform::terminal {

struct LinkSettings {
    CharsetSetting charset;
    bool telnet = false;
};

// TALQUIRE_TELNET: "1" on, "0", unset or empty off; nothing for any other
// value.
std::optional<bool> ParseTelnetSetting(const char* value);

// The setting of this process. An unknown value is refused with one line on
// standard error and exit status 2, as an unknown charset is.
bool TelnetFromEnvironment();

// A door link: a charset named, or the telnet protocol on the link. The one
// place that decides it, for the output's description and the input alike.
bool IsDoorLink(const LinkSettings& link);

// Output for a telnet link: every byte 255 (the protocol's command byte)
// doubled so that it stands for itself. Done once, on the bytes as they are
// written.
void EscapeTelnetOutput(std::string& bytes);

}  // namespace platform::terminal
