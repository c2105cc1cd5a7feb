#pragma once
// Turns the bytes a terminal sends into PC keystrokes and mouse reports.
// The decoder is pure: the caller feeds it bytes as they arrive and tells it
// how much time has passed, so it never reads a clock or a file.
//
// A lone ESC at the end of the input is held until EscapeTimeoutMs pass
// without another byte; then it is the Esc key. Any other incomplete
// sequence waits the same way and is then dropped (or read as Alt plus
// its second byte, for ESC O and ESC [).
//
// A CR followed by LF or NUL (the telnet line ends) is one Enter: the CR is
// delivered at once and the LF or NUL right after it is dropped. From a
// CP437 terminal the bytes 128-255 are the code page's characters; from
// any other they are UTF-8.

#include <array>
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/terminal/charset.h"

namespace platform::terminal {

inline constexpr int EscapeTimeoutMs = 50;

// The longest unfinished sequence held while its end is awaited.
inline constexpr std::size_t MaxHeldBytes = 256;

using DecodedInput = std::variant<PcKey, MouseEvent>;

class KeyDecoder {
public:
    explicit KeyDecoder(TerminalCharset charset = TerminalCharset::Utf8) : cp437_(charset == TerminalCharset::Cp437) {}

    // A terminal in a single-byte character set other than CP437: the
    // character each typed byte 128-255 stands for (0 for none).
    void SetSingleByteCharacters(const std::array<char32_t, 128>& high) {
        singleByte_ = high;
        hasSingleByte_ = true;
    }

    void Add(char byte);
    void Add(std::string_view bytes);

    // elapsedMs have passed since the last call to Add or Timeout.
    void Timeout(int elapsedMs);

    // Incomplete input is held; the caller should come back with Timeout
    // within MsUntilTimeout() (negative when nothing is held).
    bool HasPending() const { return !buffer_.empty(); }
    int MsUntilTimeout() const;

    // After a CR, an LF or NUL that follows within EscapeTimeoutMs is the
    // rest of a telnet line end and is dropped; the caller reports the time
    // that passes meanwhile through Timeout as well.
    bool AwaitingLineEnd() const { return afterReturn_; }

    // Everything decoded so far, oldest first; clears the list.
    std::vector<DecodedInput> TakeDecoded();

private:
    void Decode(bool timedOut);

    bool cp437_;
    bool hasSingleByte_ = false;
    std::array<char32_t, 128> singleByte_{};
    bool afterReturn_ = false;
    int sinceReturnMs_ = 0;
    bool discarding_ = false;  // inside an overlong sequence, up to its final byte
    std::string buffer_;
    int waitedMs_ = 0;
    std::vector<DecodedInput> decoded_;
};

}  // namespace platform::terminal
