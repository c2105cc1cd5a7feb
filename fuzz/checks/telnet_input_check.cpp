// Any bytes on a caller's telnet link through the door's input filter, in
// three ways:
// - as they are, whole, a byte at a time and in pieces: the same data, the
//   same commands and the same window size however they arrive, and data
//   only ever bytes of the input, in order;
// - read as a script of what a client may send (data, one-byte commands,
//   negotiations, sub-negotiations, window sizes), written out as telnet:
//   exactly the script's data comes through, 255 included, exactly its
//   commands are reported, and the window size is the last one it sent;
// - as the body of a sub-negotiation that never ends: nothing comes through,
//   the heap does not grow with it, and at its end it is reported cut and
//   the data after it are read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks/deliveries.h"
#include "fuzz/checks/fuzz_checks.h"
#include "fuzz/checks/heap_in_use.h"
#include "platform/terminal/telnet.h"

namespace fuzzing {

namespace {

using platform::terminal::TelnetCommand;
using platform::terminal::TelnetInput;
using platform::terminal::WindowSize;

constexpr char Iac = '\xff';
constexpr std::uint8_t Sb = 250;

struct Filtered {
    std::string data;
    std::vector<TelnetCommand> commands;
    std::optional<WindowSize> size;
};

Filtered Filter(std::string_view bytes, Delivery how) {
    TelnetInput telnet;
    Filtered out;
    for (std::string_view piece : PiecesOf(bytes, how)) telnet.Filter(piece, out.data, &out.commands);
    out.size = telnet.TakeWindowSize();
    return out;
}

bool SameCommands(const std::vector<TelnetCommand>& a, const std::vector<TelnetCommand>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].verb != b[i].verb || a[i].option != b[i].option || a[i].body != b[i].body || a[i].cut != b[i].cut)
            return false;
    return true;
}

bool SameSize(const std::optional<WindowSize>& a, const std::optional<WindowSize>& b) {
    return a.has_value() == b.has_value() && (!a || (a->columns == b->columns && a->rows == b->rows));
}

std::string Escaped(std::string bytes) {
    platform::terminal::EscapeTelnetOutput(bytes);
    return bytes;
}

bool Subsequence(std::string_view part, std::string_view whole) {
    std::size_t at = 0;
    for (char c : whole)
        if (at < part.size() && part[at] == c) ++at;
    return at == part.size();
}

// The script: an operation byte, whose low three bits say what it is and
// whose high bits how long, then what the operation takes.
struct Script {
    std::string stream;  // as a client writes it
    Filtered expected;
};

Script ScriptOf(FuzzInput input) {
    Script script;
    std::size_t at = 0;
    const auto next = [&]() -> std::uint8_t { return at < input.size() ? input[at++] : 0; };
    while (at < input.size()) {
        const std::uint8_t op = next();
        const unsigned length = op >> 3;
        switch (op % 8) {
        case 4: {  // a one-byte command: SE (out of place) or NOP to GA
            static constexpr std::uint8_t OneByte[] = {240, 241, 242, 243, 244, 245, 246, 247, 248, 249};
            script.stream += Iac;
            script.stream += static_cast<char>(OneByte[length % 10]);
            break;
        }
        case 5: {  // WILL, WONT, DO or DONT
            const auto verb = static_cast<std::uint8_t>(251 + length % 4);
            const std::uint8_t option = next();
            script.stream += {Iac, static_cast<char>(verb), static_cast<char>(option)};
            script.expected.commands.push_back({verb, option, {}});
            break;
        }
        case 6:    // a sub-negotiation of up to 31 bytes
        case 7: {  // a window size report
            std::string body;
            const std::size_t bodyLength = op % 8 == 7 ? 4 : length;
            const std::uint8_t option = op % 8 == 7 ? 31 : next();
            for (std::size_t i = 0; i < bodyLength; ++i) body += static_cast<char>(next());
            script.stream += {Iac, static_cast<char>(Sb)};
            script.stream += Escaped(static_cast<char>(option) + body);
            script.stream += {Iac, '\xf0'};
            script.expected.commands.push_back({Sb, option, body});
            if (option == 31 && body.size() == 4) {
                const auto value = [&](std::size_t i) { return static_cast<std::uint8_t>(body[i]); };
                const WindowSize size{value(0) << 8 | value(1), value(2) << 8 | value(3)};
                if (size.columns > 0 && size.rows > 0) script.expected.size = size;
            }
            break;
        }
        default: {  // data, up to 8 bytes of any value
            std::string data;
            for (unsigned i = 0; i <= length % 8 && at < input.size(); ++i) data += static_cast<char>(next());
            script.stream += Escaped(data);
            script.expected.data += data;
            break;
        }
        }
    }
    return script;
}

std::string Compare(const Filtered& got, const Filtered& want, const std::string& what) {
    if (got.data != want.data) return what + ": the data differ";
    if (!SameCommands(got.commands, want.commands)) return what + ": the commands differ";
    if (!SameSize(got.size, want.size)) return what + ": the window size differs";
    return {};
}

}  // namespace

std::string CheckTelnetInputInput(FuzzInput input) {
    const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());

    // The bytes as they are.
    const Filtered whole = Filter(bytes, Delivery::Whole);
    for (Delivery how : {Delivery::Bytes, Delivery::Pieces})
        if (std::string broken = Compare(Filter(bytes, how), whole, std::string("raw bytes ") + DeliveryName(how)); !broken.empty())
            return broken;
    if (!Subsequence(whole.data, bytes)) return "data came out that the input does not hold in that order";
    if (whole.size && (whole.size->columns < 1 || whole.size->rows < 1 || whole.size->columns > 65535 || whole.size->rows > 65535))
        return "a window size of " + std::to_string(whole.size->columns) + "x" + std::to_string(whole.size->rows);

    // The bytes as a script.
    const Script script = ScriptOf(input);
    for (Delivery how : Deliveries)
        if (std::string broken = Compare(Filter(script.stream, how), script.expected, std::string("script ") + DeliveryName(how));
            !broken.empty())
            return broken;

    // A sub-negotiation that never ends, fed 64 KiB in pieces of whole
    // copies of the escaped input, so that no doubled 255 is cut in two.
    const std::string unit = Escaped(std::string(bytes.empty() ? std::string_view("x") : bytes));
    std::string piece;
    while (piece.size() < 4096) piece += unit;
    TelnetInput telnet;
    std::string data;
    std::vector<TelnetCommand> commands;
    commands.reserve(4);
    data.reserve(16);
    telnet.Filter("\xff\xfa", data, &commands);
    const std::optional<std::size_t> before = HeapInUse();
    for (std::size_t fed = 0; fed < 65536; fed += piece.size()) telnet.Filter(piece, data, &commands);
    const std::optional<std::size_t> after = HeapInUse();
    if (!data.empty() || !commands.empty()) return "an unfinished sub-negotiation let something through";
    if (before && after && *after > *before + 8192)
        return "64 KiB of one sub-negotiation took " + std::to_string(*after - *before) + " bytes of heap";
    telnet.Filter("\xff\xf0k", data, &commands);
    if (data != "k") return "the data after a long sub-negotiation are lost";
    if (commands.size() != 1 || !commands.front().cut || commands.front().body.size() >= piece.size())
        return "a long sub-negotiation is not reported once, cut";
    return {};
}

}  // namespace fuzzing
