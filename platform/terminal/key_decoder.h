#pragma once
// Turns the bytes a terminal sends into PC keystrokes and mouse reports.
// The decoder is pure: the caller feeds it bytes as they arrive and tells it
// how much time has passed, so it never reads a clock or a file.
//
// A lone ESC at the end of the input is held until the sequence wait
// (EscapeTimeoutMs on a local terminal, longer on a network link) passes
// without another byte; then it is the Esc key. Any other incomplete
// sequence waits the same way and is then dropped (or read as Alt plus
// its second byte, for ESC O and ESC [).
//
// ESC before a character is Alt with it where the PC has a code for that
// Alt key; otherwise both come through, Esc and the character. ESC before
// a key that is a sequence of its own (ESC ESC [ A) is Alt with it only
// when the two came in one burst, as a terminal sends them; when time
// passed between them (or on a BBS terminal, which never sends Alt that
// way) a person typed Esc and then the key.
//
// The result never depends on how the bytes were split into reads: a
// control sequence longer than MaxHeldBytes is dropped up to its end
// however it arrives.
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
// Door kits wait about this long for the rest of a key from a caller
// whose bytes cross a network.
inline constexpr int NetworkEscapeTimeoutMs = 250;
// A gap of at least this long between an ESC and the key after it means
// two keys typed, not one sent.
inline constexpr int TypedGapMs = 10;

// The longest unfinished sequence held while its end is awaited.
inline constexpr std::size_t MaxHeldBytes = 256;

// The answer to a cursor-position request (CSI 6 n), asked for with
// ExpectCursorReport: how a link that cannot say its size is measured.
struct CursorReport {
    int row = 0, column = 0;
};

using DecodedInput = std::variant<PcKey, MouseEvent, CursorReport>;

// Every sequence of the decoder's key table, in byte order. The table's
// rule is that none is the beginning of another (nor appears twice), so a
// buffer matches at most one key.
std::vector<std::string> KeySequences();

class KeyDecoder {
public:
    explicit KeyDecoder(TerminalCharset charset = TerminalCharset::Utf8, int waitMs = EscapeTimeoutMs)
        : cp437_(charset == TerminalCharset::Cp437), waitMs_(waitMs > 0 ? waitMs : EscapeTimeoutMs) {}

    // How long an unfinished sequence waits for its end.
    int WaitMs() const { return waitMs_; }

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
    bool HasPending() const { return !buffer_.empty() || discard_ != Discard::None; }
    int MsUntilTimeout() const;

    // After a CR, an LF or NUL that follows within the wait is the
    // rest of a telnet line end and is dropped; the caller reports the time
    // that passes meanwhile through Timeout as well.
    bool AwaitingLineEnd() const { return afterReturn_; }

    // The next CSI row ; column R is a cursor-position report, not the key
    // it would otherwise be (CSI 1 ; 5 R is also Ctrl+F3).
    void ExpectCursorReport() { cursorReport_ = true; }

    // Everything decoded so far, oldest first; clears the list.
    std::vector<DecodedInput> TakeDecoded();

private:
    void Decode(bool timedOut);

    // Where an overlong control sequence being dropped has got to.
    enum class Discard : unsigned char { None, Parameters, Intermediates };

    bool cp437_;
    int waitMs_;
    bool cursorReport_ = false;
    bool hasSingleByte_ = false;
    std::array<char32_t, 128> singleByte_{};
    bool afterReturn_ = false;
    int sinceReturnMs_ = 0;
    Discard discard_ = Discard::None;
    std::string buffer_;
    int waitedMs_ = 0;
    // The buffer's length when a typed gap last passed (0: none in it).
    std::size_t gapAt_ = 0;
    std::vector<DecodedInput> decoded_;
};

}  // namespace platform::terminal
