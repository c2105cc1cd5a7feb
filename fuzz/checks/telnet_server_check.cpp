// Any bytes from a telnet client to the program that owns the link, after
// its opening offers:
// - whole, a byte at a time and in pieces, the same data, replies and
//   findings (size, terminal type, echo, settled);
// - the data are what the door's telnet filter gives for the same bytes;
// - every reply is a well-formed telnet command about an option the client
//   named, or the request for its terminal type;
// - the client's commands sent again and again get replies that stop
//   growing;
// - a client that keeps RFC 854's rules, agreeing to or refusing each option
//   as the input says and naming the types of a list the input gives, falls
//   silent with the server within a few rounds, and the server ends settled
//   with what the client said: its echo, its window size, and a terminal type
//   it named (the first the program knows, when it named each once and
//   within RFC 1091's length).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks/deliveries.h"
#include "fuzz/checks/fuzz_checks.h"
#include "platform/terminal/telnet.h"
#include "platform/terminal/telnet_server.h"

namespace fuzzing {

namespace {

using platform::terminal::TelnetCommand;
using platform::terminal::TelnetInput;
using platform::terminal::TelnetServer;

constexpr std::uint8_t Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250, Se = 240;
constexpr std::uint8_t TerminalType = 24, Send = 1;

struct Session {
    std::string data, reply;
    bool settled = false, echoing = false;
    std::string terminalType;
    std::optional<platform::terminal::WindowSize> size;

    bool operator==(const Session& o) const {
        return data == o.data && reply == o.reply && settled == o.settled && echoing == o.echoing &&
               terminalType == o.terminalType && size.has_value() == o.size.has_value() &&
               (!size || (size->columns == o.size->columns && size->rows == o.size->rows));
    }
};

Session Serve(std::string_view bytes, Delivery how) {
    TelnetServer server;
    server.Start();
    Session s;
    for (std::string_view piece : PiecesOf(bytes, how)) server.Receive(piece, s.data, s.reply);
    s.settled = server.Settled();
    s.echoing = server.Echoing();
    s.terminalType = server.TerminalType();
    s.size = server.TakeWindowSize();
    return s;
}

// The reply read as telnet commands; an empty string when it is all well
// formed, else what is wrong. Negotiations go to negotiations, sub-negotiation
// bodies (255s single) to subs.
std::string ReadReply(std::string_view reply, std::vector<TelnetCommand>& commands) {
    for (std::size_t i = 0; i < reply.size();) {
        if (static_cast<std::uint8_t>(reply[i]) != Iac) return "a data byte in the reply";
        if (i + 1 >= reply.size()) return "a reply ends in IAC";
        const auto verb = static_cast<std::uint8_t>(reply[i + 1]);
        if (verb >= Will && verb <= Dont) {
            if (i + 2 >= reply.size()) return "a negotiation without its option";
            commands.push_back({verb, static_cast<std::uint8_t>(reply[i + 2]), {}});
            i += 3;
            continue;
        }
        if (verb != Sb) return "IAC " + std::to_string(verb) + " in the reply";
        std::string body;
        std::size_t j = i + 2;
        for (;; ++j) {
            if (j >= reply.size()) return "a sub-negotiation in the reply never ends";
            if (static_cast<std::uint8_t>(reply[j]) != Iac) {
                body += reply[j];
                continue;
            }
            if (j + 1 >= reply.size()) return "a sub-negotiation in the reply ends in IAC";
            const auto after = static_cast<std::uint8_t>(reply[j + 1]);
            ++j;
            if (after == Se) break;
            if (after != Iac) return "IAC " + std::to_string(after) + " inside a sub-negotiation of the reply";
            body += reply[j];
        }
        if (body.empty()) return "an empty sub-negotiation in the reply";
        commands.push_back({Sb, static_cast<std::uint8_t>(body[0]), body.substr(1)});
        i = j + 1;
    }
    return {};
}

std::string Encoded(const std::vector<TelnetCommand>& commands) {
    std::string out;
    for (const TelnetCommand& c : commands) {
        out += {static_cast<char>(Iac), static_cast<char>(c.verb)};
        if (c.verb != Sb) {
            out += static_cast<char>(c.option);
            continue;
        }
        std::string body = static_cast<char>(c.option) + c.body;
        platform::terminal::EscapeTelnetOutput(body);
        out += body;
        out += {static_cast<char>(Iac), static_cast<char>(Se)};
    }
    return out;
}

// A client that keeps RFC 854's rules: it answers a request that would
// change an option, agreeing or refusing as its policy says, and never one
// for the state an option is already in. Asked its terminal type, it names
// the next of its list, and the last one again once the list is done
// (RFC 1091). Agreeing to send its window size, it sends one.
struct Client {
    unsigned policy = 0;  // bit n set: agrees to option n of ECHO, SGA, NAWS, TTYPE
    std::vector<std::string> types;
    int columns = 0, rows = 0;
    std::set<std::uint8_t> mine, theirs;  // options on, at the client and at the server
    std::size_t named = 0;
    std::vector<std::string> sent;

    bool Agrees(std::uint8_t option) const {
        const int bit = option == 1 ? 0 : option == 3 ? 1 : option == 31 ? 2 : option == TerminalType ? 3 : -1;
        return bit >= 0 && (policy >> bit & 1);
    }

    std::string Answer(const std::vector<TelnetCommand>& commands) {
        std::vector<TelnetCommand> answers;
        for (const TelnetCommand& c : commands) {
            switch (c.verb) {
            case Will:
                if (theirs.count(c.option)) break;
                if (Agrees(c.option)) theirs.insert(c.option);
                answers.push_back({Agrees(c.option) ? Do : Dont, c.option, {}});
                break;
            case Wont:
                if (theirs.erase(c.option)) answers.push_back({Dont, c.option, {}});
                break;
            case Do:
                if (mine.count(c.option)) break;
                if (Agrees(c.option)) mine.insert(c.option);
                answers.push_back({Agrees(c.option) ? Will : Wont, c.option, {}});
                if (c.option == 31 && Agrees(31))
                    answers.push_back({Sb, 31, {char(columns >> 8), char(columns & 255), char(rows >> 8), char(rows & 255)}});
                break;
            case Dont:
                if (mine.erase(c.option)) answers.push_back({Wont, c.option, {}});
                break;
            case Sb:
                if (c.option == TerminalType && c.body == std::string(1, static_cast<char>(Send)) && mine.count(TerminalType)) {
                    const std::string& type = types[std::min(named++, types.size() - 1)];
                    sent.push_back(type);
                    answers.push_back({Sb, TerminalType, std::string(1, '\0') + type});
                }
                break;
            default: break;
            }
        }
        return Encoded(answers);
    }
};

// The client's policy, window size and list of terminal types from the
// input: a byte of policy, four of size, then names apart by commas.
Client ClientOf(std::string_view bytes) {
    Client client;
    const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0; };
    client.policy = at(0);
    client.columns = at(1) << 8 | at(2);
    client.rows = at(3) << 8 | at(4);
    std::string_view rest = bytes.size() > 5 ? bytes.substr(5) : std::string_view{};
    for (;;) {
        const std::size_t comma = rest.find(',');
        client.types.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return client;
}

// What the server should take a name for: up to the first blank, control
// or non-ASCII byte.
std::string Printable(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c <= ' ' || c > '~') break;
        out += c;
    }
    return out;
}

}  // namespace

std::string CheckTelnetServerInput(FuzzInput input) {
    const std::string_view bytes(reinterpret_cast<const char*>(input.data()), input.size());

    const Session whole = Serve(bytes, Delivery::Whole);
    for (Delivery how : {Delivery::Bytes, Delivery::Pieces})
        if (!(Serve(bytes, how) == whole)) return std::string("the session differs when the bytes come ") + DeliveryName(how);

    TelnetInput filter;
    std::string filtered;
    std::vector<TelnetCommand> sent;
    filter.Filter(bytes, filtered, &sent);
    if (whole.data != filtered) return "the data differ from the door's telnet filter's";

    std::vector<TelnetCommand> replies;
    if (std::string broken = ReadReply(whole.reply, replies); !broken.empty()) return broken;
    std::set<std::uint8_t> named;
    for (const TelnetCommand& c : sent) named.insert(c.option);
    for (const TelnetCommand& c : replies) {
        if (c.verb == Sb) {
            if (c.option != TerminalType || c.body != std::string(1, static_cast<char>(Send)))
                return "a sub-negotiation in the reply that asks no terminal type";
            if (!named.count(TerminalType)) return "the terminal type asked of a client that never named the option";
        } else if (!named.count(c.option)) {
            return "a reply about option " + std::to_string(c.option) + ", which the client never named";
        }
    }

    // The client's commands, again and again.
    const std::string repeated = Encoded(sent);
    if (!repeated.empty()) {
        TelnetServer server;
        server.Start();
        std::size_t last = 0;
        for (int round = 1; round <= 6; ++round) {
            std::string data, reply;
            server.Receive(repeated, data, reply);
            if (round > 2 && reply.size() > last)
                return "the reply to the same commands grew in round " + std::to_string(round) + " (" +
                       std::to_string(last) + " to " + std::to_string(reply.size()) + " bytes)";
            last = reply.size();
        }
    }

    // A client that keeps the rules, with a policy and names from the input.
    Client client = ClientOf(bytes);
    TelnetServer server;
    std::string fromServer = server.Start(), data;
    int round = 0;
    for (; !fromServer.empty() && round < 16; ++round) {
        std::vector<TelnetCommand> commands;
        if (std::string broken = ReadReply(fromServer, commands); !broken.empty()) return broken;
        fromServer.clear();
        server.Receive(client.Answer(commands), data, fromServer);
    }
    if (!fromServer.empty()) return "a client that keeps the rules is still answered after 16 rounds";
    if (!data.empty()) return "negotiation alone gave data";
    if (server.Echoing() != client.Agrees(1)) return "the server's echo is not what the client agreed";
    const bool sizeSent = client.Agrees(31);
    const bool sizeKnown = sizeSent && client.columns > 0 && client.rows > 0;
    const auto size = server.TakeWindowSize();
    if (size.has_value() != sizeKnown || (size && (size->columns != client.columns || size->rows != client.rows)))
        return "the window size is not the one the client sent";
    if (!server.Settled()) return "the server is not settled after every answer came";
    const std::string& type = server.TerminalType();
    if (!type.empty() && std::none_of(client.sent.begin(), client.sent.end(), [&](const std::string& s) { return Printable(s) == type; }))
        return "a terminal type the client never named: " + type;
    // A client naming each of its types once, none empty and none longer
    // than RFC 1091's 40 characters, is asked until one the program knows.
    std::set<std::string> distinct;
    bool plain = true;
    for (const std::string& s : client.sent)
        plain = plain && s.size() <= 40 && !Printable(s).empty() && distinct.insert(Printable(s)).second;
    for (const std::string& s : client.sent) {
        if (!plain) break;
        if (platform::terminal::TerminalKindOf(Printable(s)) != platform::terminal::TerminalKind::Unknown) {
            if (type != Printable(s)) return "the terminal type is " + type + ", not the first known one, " + Printable(s);
            break;
        }
    }
    return {};
}

}  // namespace fuzzing
