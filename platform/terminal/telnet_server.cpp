#include "platform/terminal/telnet_server.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform::terminal {
namespace {

// RFC 854.
constexpr std::uint8_t Iac = 255, Dont = 254, Do = 253, Wont = 252, Will = 251, Sb = 250, Se = 240;
// RFC 857, 858, 1091, 1073.
constexpr std::uint8_t Echo = 1, SuppressGoAhead = 3, TerminalTypeOption = 24, Naws = 31;
// RFC 1091's sub-negotiation codes.
constexpr std::uint8_t Is = 0, Send = 1;

// No sub-negotiation read here is longer (RFC 1091 allows 40 characters of
// a terminal type); the rest of a longer one is skipped, not stored.
constexpr std::size_t MaxSubBytes = 64;

// A client with a list of terminal types (RFC 1091: each SEND gets the next,
// the last one twice) is asked again while it names none the program knows;
// MUD clients put their own name first. A list that never repeats is not
// followed for ever.
constexpr int MaxTerminalTypeAsks = 8;

void Command(std::string& out, std::uint8_t verb, std::uint8_t option) {
    out.push_back(static_cast<char>(Iac));
    out.push_back(static_cast<char>(verb));
    out.push_back(static_cast<char>(option));
}

void AskTerminalType(std::string& out) {
    for (std::uint8_t b : {Iac, Sb, TerminalTypeOption, Send, Iac, Se}) out.push_back(static_cast<char>(b));
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Names as BBS terminals report them (upper or lower case alike).
// SyncTERM reports "syncterm"; NetRunner "ansi" or "ansi-256color"; Qodem,
// MagiTerm, mTCP and PuTTY set to ANSI report "ansi"; the rest are the
// names BBS packages and terminfo give the PC's ANSI.SYS dialect.
constexpr std::array BbsNames = {
    "ansi", "ansi-bbs", "ansi-256color", "pcansi", "pc-ansi", "qansi", "scoansi", "ansi.sys",
    "syncterm", "cterm", "netrunner", "magiterm", "qodem",
};
// Prefixes of the Unix terminal emulators' and the DEC family's names.
constexpr std::array UnixPrefixes = {
    "xterm", "vt1", "vt2", "vt3", "vt4", "vt5", "linux", "screen", "tmux", "rxvt", "putty", "konsole",
    "gnome", "vte", "alacritty", "kitty", "foot", "st-", "wezterm", "iterm", "ms-terminal", "mintty", "mlterm",
    "eterm", "contour", "ghostty",
};

}  // namespace

std::string TelnetServer::Start() {
    std::string out;
    Command(out, Will, Echo);
    Command(out, Will, SuppressGoAhead);
    Command(out, Do, Naws);
    Command(out, Do, TerminalTypeOption);
    echo_ = goAhead_ = naws_ = terminalTypeOption_ = Side::Asked;
    return out;
}

bool TelnetServer::Settled() const {
    return naws_ != Side::Asked && terminalTypeOption_ != Side::Asked && !sizeAwaited_ && !terminalTypeAwaited_;
}

std::optional<TelnetWindowSize> TelnetServer::TakeWindowSize() {
    auto size = size_;
    size_.reset();
    return size;
}

void TelnetServer::Receive(std::string_view bytes, std::string& data, std::string& reply) {
    for (char ch : bytes) {
        const auto b = static_cast<std::uint8_t>(ch);
        switch (state_) {
        case State::Cr:
            state_ = State::Data;
            // CR NUL and CR LF are the network's Enter (RFC 854): one CR.
            if (b == 0 || b == '\n') break;
            [[fallthrough]];
        case State::Data:
            if (b == Iac) {
                state_ = State::Command;
            } else {
                data.push_back(ch);
                if (b == '\r') state_ = State::Cr;
            }
            break;
        case State::Command:
            if (b == Iac) {
                data.push_back(ch);
                state_ = State::Data;
            } else if (b == Sb) {
                sub_.clear();
                subOverflow_ = false;
                state_ = State::Sub;
            } else if (b >= Will) {
                verb_ = b;
                state_ = State::Option;
            } else {
                state_ = State::Data;  // NOP, GA, AYT and the rest: one byte
            }
            break;
        case State::Option:
            state_ = State::Data;
            Negotiate(verb_, b, reply);
            break;
        case State::Sub:
            if (b == Iac) state_ = State::SubCommand;
            else if (sub_.size() < MaxSubBytes) sub_.push_back(ch);
            else subOverflow_ = true;
            break;
        case State::SubCommand:
            if (b == Iac) {
                // A doubled 255 inside is one value byte.
                if (sub_.size() < MaxSubBytes) sub_.push_back(ch);
                else subOverflow_ = true;
                state_ = State::Sub;
                break;
            }
            if (!subOverflow_) SubNegotiation(reply);
            state_ = State::Data;
            if (b != Se) {
                // A client that left out SE: the IAC began the next command,
                // so a broken sub-negotiation cannot swallow the session.
                const char again = ch;
                state_ = State::Command;
                Receive(std::string_view(&again, 1), data, reply);
            }
            break;
        }
    }
}

// RFC 854's rules, as RFC 1143 spells them for the options a side has: an
// answer to our own request is taken without a reply; a request to change
// an option is granted for the options we have and refused for the rest;
// a request for the state an option is already in gets nothing.
void TelnetServer::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& reply) {
    Side* ours = option == Echo ? &echo_ : option == SuppressGoAhead ? &goAhead_ : nullptr;
    Side* theirs = option == Naws ? &naws_ : option == TerminalTypeOption ? &terminalTypeOption_ : nullptr;
    switch (verb) {
    case Do:
        if (!ours) Command(reply, Wont, option);
        else if (*ours == Side::No) Command(reply, Will, option);
        if (ours) *ours = Side::Yes;
        break;
    case Dont:
        if (ours && *ours == Side::Yes) Command(reply, Wont, option);
        if (ours) *ours = Side::No;
        break;
    case Will:
        if (!theirs) {
            Command(reply, Dont, option);
            break;
        }
        if (*theirs == Side::No) Command(reply, Do, option);
        if (*theirs != Side::Yes) {
            if (option == Naws) sizeAwaited_ = true;
            if (option == TerminalTypeOption) {
                terminalTypeAwaited_ = true;
                ++terminalTypeAsks_;
                AskTerminalType(reply);
            }
        }
        *theirs = Side::Yes;
        break;
    case Wont:
        if (theirs && *theirs == Side::Yes) Command(reply, Dont, option);
        if (theirs) *theirs = Side::No;
        if (option == Naws) sizeAwaited_ = false;
        if (option == TerminalTypeOption) terminalTypeAwaited_ = false;
        break;
    default: break;
    }
}

void TelnetServer::SubNegotiation(std::string& reply) {
    if (sub_.empty()) return;
    const auto option = static_cast<std::uint8_t>(sub_[0]);
    if (option == Naws && sub_.size() == 5) {
        const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(sub_[i]); };
        const TelnetWindowSize size{at(1) << 8 | at(2), at(3) << 8 | at(4)};
        sizeAwaited_ = false;
        if (size.columns > 0 && size.rows > 0) size_ = size;  // 0 means not known
    } else if (option == TerminalTypeOption && sub_.size() >= 2 && static_cast<std::uint8_t>(sub_[1]) == Is &&
               terminalTypeAwaited_) {
        TerminalTypeIs(std::string_view(sub_).substr(2), reply);
    }
}

void TelnetServer::TerminalTypeIs(std::string_view name, std::string& reply) {
    // Only printable ASCII names a terminal; anything else is cut there.
    const auto end = std::find_if(name.begin(), name.end(), [](char c) { return c <= ' ' || c > '~'; });
    const std::string type(name.begin(), end);
    if (terminalType_.empty() || (TerminalKindOf(type) != TerminalKind::Unknown && TerminalKindOf(terminalType_) == TerminalKind::Unknown))
        terminalType_ = type;
    const bool known = TerminalKindOf(terminalType_) != TerminalKind::Unknown;
    const bool listEnded = type == lastTerminalType_ || type.empty();
    lastTerminalType_ = type;
    if (known || listEnded || terminalTypeAsks_ >= MaxTerminalTypeAsks) {
        terminalTypeAwaited_ = false;
        return;
    }
    ++terminalTypeAsks_;
    AskTerminalType(reply);
}

TerminalKind TerminalKindOf(std::string_view terminalType) {
    const std::string name = Lower(terminalType);
    if (name.empty()) return TerminalKind::Unknown;
    if (std::find(BbsNames.begin(), BbsNames.end(), name) != BbsNames.end()) return TerminalKind::BbsTerminal;
    for (std::string_view prefix : UnixPrefixes)
        if (name.starts_with(prefix)) return TerminalKind::UnixTerminal;
    return TerminalKind::Unknown;
}

}  // namespace platform::terminal
