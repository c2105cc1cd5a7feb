#pragma once
// The properties the fuzz targets hold the program to. Each check runs one
// input through a piece of the program and gives an empty string when every
// property held, or a line saying which one broke. The fuzzers trap on a
// broken property; the unit build replays the committed corpus and the
// inputs that once found a fault through the same checks, without libFuzzer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuzzing {

using FuzzInput = std::span<const std::uint8_t>;

// Colour markup over any viewport and cursor: nothing written outside the
// viewport, the cursor inside it afterwards.
std::string CheckMarkupInput(FuzzInput input);

// A state data file of any content: opened, its first records read and
// shown on the entry screen. The frame stays as drawn, the cursor inside
// the screen, and nothing ends the program but its documented errors.
std::string CheckDataFileInput(FuzzInput input);

// Any DOS name: its full-path expansion is well formed, and resolving it in
// a small tree gives 0, 2 or 3.
std::string CheckDosNameInput(FuzzInput input);

// Any nodelist text: every imported record is sound and belongs to zone 3
// and to the Australian state it was filed under.
std::string CheckNodelistInput(FuzzInput input);

// Any terminal byte stream, split and timed any way: only valid PC codes
// come out, the same ones however the bytes arrive, and nothing is held
// once input stops.
std::string CheckKeyStreamInput(FuzzInput input);

// Any Internet field: every address read from it has a host name or
// address, a plain user name and a port of 1-65535, and its URL reads back
// as the same address.
std::string CheckBoardAddressInput(FuzzInput input);

// Any bytes on a door's telnet link: the same data, commands and window
// size whole or split, exactly a client's data and commands out of what it
// writes, and no heap spent on a sub-negotiation that never ends.
std::string CheckTelnetInputInput(FuzzInput input);

// Any bytes from a client to the program that owns the telnet link: the same
// whole or split, the door's data, replies that are well-formed commands
// about options the client named, and no exchange that never ends.
std::string CheckTelnetServerInput(FuzzInput input);

// Any drop file: a sane reading or a fault on a line of the file (or one
// missing past its end), alike with LF and CR LF.
std::string CheckDropFileInput(FuzzInput input);

// Any text as each terminal's dialing directory: imported or refused with
// errors on its lines; what imports exports and imports again unchanged.
std::string CheckDialdirInput(FuzzInput input);

// Any text through the CSV reader: rows on its lines or an error on one;
// the rows written back read the same, and built records dump and build
// the same.
std::string CheckCsvInput(FuzzInput input);

// Whether a tool's message starts "line N" with N a line of a text of
// `lines` lines: the errors of the readers of whole files say where.
inline bool NamesALine(std::string_view message, std::size_t lines) {
    if (!message.starts_with("line ")) return false;
    std::size_t n = 0, at = 5;
    for (; at < message.size() && message[at] >= '0' && message[at] <= '9' && at < 15; ++at)
        n = n * 10 + static_cast<std::size_t>(message[at] - '0');
    return at > 5 && n >= 1 && n <= lines;
}

struct FuzzTarget {
    std::string_view name;  // also the folder of its corpus and regressions
    std::string (*check)(FuzzInput);
};

inline constexpr FuzzTarget FuzzTargets[] = {
#define FUZZ_TARGET(name, check, longestInput) {#name, check},
#include "fuzz/targets.def"
#undef FUZZ_TARGET
};

}  // namespace fuzzing
