#pragma once
// The telnet protocol on a caller's link, seen from the door's side: the
// commands, option negotiations and sub-negotiations the caller's client
// sends are taken out of the input (IAC IAC is a data byte 255), and a
// window-size report (NAWS) gives the caller's screen size. The door never
// negotiates: the BBS that accepted the call owns the protocol, and a BBS
// that relays the link would pass a negotiation on as screen bytes.
//
// Pure: bytes in, data bytes and sizes out, in any split.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/refusal.h"

namespace platform::terminal {

struct WindowSize {
    int columns = 0;
    int rows = 0;
};

// A negotiation (verb WILL, WONT, DO or DONT) or a whole sub-negotiation
// (verb SB, its bytes after the option in body, doubled 255s made single),
// for the side that answers them. A sub-negotiation longer than any this
// program reads still comes, cut: its body is only its start.
struct TelnetCommand {
    std::uint8_t verb = 0;
    std::uint8_t option = 0;
    std::string body;
    bool cut = false;
};

class TelnetInput {
public:
    // Appends to data what bytes carry for the program, and keeps a command
    // cut off at the end for the next call. With commands, the negotiations
    // and sub-negotiations go there in the order they came.
    void Filter(std::string_view bytes, std::string& data, std::vector<TelnetCommand>* commands = nullptr);

    // The last window size reported since the previous call, if any.
    std::optional<WindowSize> TakeWindowSize();

private:
    enum class State : unsigned char { Data, Command, Option, Sub, SubCommand };
    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    std::string sub_;  // the sub-negotiation so far, option byte first
    bool subOverflow_ = false;
    std::optional<WindowSize> size_;
};

// Output for a telnet link: every byte 255 (the command byte, IAC) doubled
// so that it stands for itself. Done once, on the bytes as they are written.
void EscapeTelnetOutput(std::string& bytes);

// What TALQUIRE_TELNET says: "1" the link carries the telnet protocol,
// "server" it does and the program owns it (platform/terminal/telnet_server.h),
// unset, empty or "0" it does not. Any other value is refused (status 2), as
// an unknown charset is.
OrRefusal<bool> TelnetFromEnvironment();
// Whether it says "server".
bool TelnetServerFromEnvironment();

}  // namespace platform::terminal
