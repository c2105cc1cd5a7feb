#pragma once
// The program as a telnet service (TALQUIRE_TELNET=server): the service
// manager accepted the caller's connection and started the program on it,
// so the program speaks telnet itself. At connect it negotiates and waits a
// moment for the answers (TALQUIRE_TELNET_WAIT, one second by default)
// before anything is drawn, since the terminal type decides the bytes of
// the very first line and the window size the first frame.

#include <string>

#include "platform/terminal/charset.h"
#include "platform/terminal/telnet_server.h"

namespace platform::terminal {

inline constexpr long DefaultTelnetWaitMs = 1000;

struct TelnetServiceStart {
    TelnetServer server;  // goes on answering for the rest of the session
    std::string typed;    // keys that came during the negotiation
};

// Sends the offers, answers the client and reads until every answer the
// first frame waits for has come, the wait is over or the client hangs up
// (which the first read after this sees again).
[[gnu::cold]] TelnetServiceStart NegotiateAtConnect(int inputFd, int outputFd, long waitMs);

// The character set the terminal type asks for: CP437 for a BBS terminal,
// UTF-8 for a Unix one, and for a client that named no terminal the program
// knows, what TALQUIRE_CHARSET says, else CP437, as for any caller's link.
[[gnu::cold]] CharsetSetting CharsetForTerminalType(const std::string& terminalType, CharsetSetting setting);

// What TERM is for the rest of the program (and any program it runs): the
// client's terminal type in lower case, as terminfo names terminals; without
// one, a name of the charset's family.
[[gnu::cold]] std::string TermForTerminalType(const std::string& terminalType, CharsetSetting charset);

}  // namespace platform::terminal
