#include "tools/internet_address.h"

#include <algorithm>
#include <array>

namespace tools {

namespace {

struct ProtocolRow {
    CallProtocol protocol;
    std::string_view name;
    std::uint16_t port;
};

constexpr std::array<ProtocolRow, 3> Protocols{{
    {CallProtocol::Telnet, "telnet", 23},
    {CallProtocol::Ssh, "ssh", 22},
    {CallProtocol::Rlogin, "rlogin", 513},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (IsLetter(x) ? (x | 0x20) : x) == (IsLetter(y) ? (y | 0x20) : y);
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::uint16_t> PortNumber(std::string_view text) {
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
    unsigned value = 0;
    for (char c : text) value = value * 10 + static_cast<unsigned>(c - '0');
    if (value == 0 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool IsIpv6Literal(std::string_view text) {
    if (text.size() < 2 || text.size() > 45) return false;
    std::size_t colons = 0;
    for (char c : text) {
        if (c == ':') ++colons;
        else if (!IsDigit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'f') && c != '.') return false;
    }
    if (colons < 2 || text.find(":::") != std::string_view::npos) return false;
    // At most one "::", and no group of more than four hex digits.
    const std::size_t gap = text.find("::");
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos) return false;
    std::size_t run = 0;
    for (char c : text) {
        run = (c == ':' || c == '.') ? 0 : run + 1;
        if (run > 4) return false;
    }
    return true;
}

// host or [v6] at the start of text; the rest (":port" or nothing) in rest.
std::optional<std::string> TakeHost(std::string_view text, std::string_view& rest) {
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view inner = text.substr(1, close - 1);
        if (!IsIpv6Literal(inner)) return std::nullopt;
        rest = text.substr(close + 1);
        return std::string(inner);
    }
    const std::size_t colon = text.find(':');
    std::string_view host = text.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon);
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (!IsHostName(host)) return std::nullopt;
    return std::string(host);
}

// host, host:port, [v6], [v6]:port; "host:" counts as the protocol's port.
std::optional<InternetAddress> HostAndPort(std::string_view text, CallProtocol protocol, bool* portGiven) {
    std::string_view rest;
    auto host = TakeHost(text, rest);
    if (!host) return std::nullopt;
    InternetAddress address{protocol, std::move(*host), DefaultPort(protocol)};
    if (!rest.empty()) {
        if (rest.front() != ':') return std::nullopt;
        rest.remove_prefix(1);
        if (!rest.empty()) {
            const auto port = PortNumber(rest);
            if (!port) return std::nullopt;
            address.port = *port;
            if (portGiven) *portGiven = true;
        }
    }
    return address;
}

// "scheme://..." or "scheme: //..." (a blank after the colon is a common
// slip); false when the piece has no scheme at all.
bool SplitScheme(std::string_view text, std::string_view& scheme, std::string_view& rest) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    scheme = text.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(), [](char c) { return IsLetter(c) || IsDigit(c) || c == '+' || c == '-'; }) ||
        !IsLetter(scheme.front()))
        return false;
    std::string_view after = text.substr(colon + 1);
    while (!after.empty() && IsBlank(after.front())) after.remove_prefix(1);
    if (after.substr(0, 2) != "//") return false;
    rest = after.substr(2);
    return true;
}

std::optional<InternetAddress> FromUrl(std::string_view scheme, std::string_view rest, bool* portGiven) {
    const auto protocol = ProtocolNamed(scheme);
    if (!protocol) return std::nullopt;
    // The path, query or fragment says nothing about where to connect.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // A user name before the host is the caller's business, not the list's.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    return HostAndPort(rest, *protocol, portGiven);
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) ++i;
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// "host (telnet:2323, binkp)": the protocols a nodelist flag list names.
std::vector<InternetAddress> FromNodelistForm(std::string_view host, std::string_view list) {
    std::vector<InternetAddress> found;
    if (!IsHostName(host)) return found;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = Trimmed(list.substr(start, comma - start));
        start = comma + 1;
        const std::size_t colon = item.find(':');
        const auto protocol = ProtocolNamed(item.substr(0, colon));
        if (!protocol) continue;
        InternetAddress address{*protocol, std::string(host), DefaultPort(*protocol)};
        if (colon != std::string_view::npos) {
            const auto port = PortNumber(item.substr(colon + 1));
            if (!port) continue;
            address.port = *port;
        }
        found.push_back(std::move(address));
    }
    return found;
}

}  // namespace

std::optional<std::uint16_t> ParsePort(std::string_view text) { return PortNumber(text); }

std::string_view ProtocolName(CallProtocol protocol) {
    for (const ProtocolRow& row : Protocols)
        if (row.protocol == protocol) return row.name;
    return "telnet";
}

std::optional<CallProtocol> ProtocolNamed(std::string_view name) {
    for (const ProtocolRow& row : Protocols)
        if (EqualsIgnoringCase(row.name, name)) return row.protocol;
    return std::nullopt;
}

std::uint16_t DefaultPort(CallProtocol protocol) {
    for (const ProtocolRow& row : Protocols)
        if (row.protocol == protocol) return row.port;
    return 23;
}

bool IsHostName(std::string_view host) {
    if (IsIpv6Literal(host)) return true;
    if (!host.empty() && host.back() == '.') host.remove_suffix(1);
    if (host.empty() || host.size() > 253) return false;
    std::size_t labels = 0;
    bool allNumeric = true;
    std::string_view last;
    std::size_t start = 0;
    while (start <= host.size()) {
        const std::size_t dot = std::min(host.find('.', start), host.size());
        const std::string_view label = host.substr(start, dot - start);
        start = dot + 1;
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        if (!std::all_of(label.begin(), label.end(), [](char c) { return IsLetter(c) || IsDigit(c) || c == '-'; }))
            return false;
        if (!std::all_of(label.begin(), label.end(), IsDigit)) allNumeric = false;
        ++labels;
        last = label;
    }
    if (labels < 2) return false;
    if (allNumeric) {
        if (labels != 4) return false;
        start = 0;
        for (std::size_t n = 0; n < 4; ++n) {
            const std::size_t dot = std::min(host.find('.', start), host.size());
            const std::string_view label = host.substr(start, dot - start);
            start = dot + 1;
            if (label.size() > 3 || std::stoi(std::string(label)) > 255) return false;
        }
        return true;
    }
    // A top-level domain is never all digits: "1.2.3" is no host.
    return !std::all_of(last.begin(), last.end(), IsDigit);
}

std::optional<InternetAddress> ParseInternetAddress(std::string_view text, bool* portGiven) {
    bool ignored = false;
    if (!portGiven) portGiven = &ignored;
    *portGiven = false;
    text = Trimmed(text);
    if (text.empty()) return std::nullopt;
    std::string_view scheme, rest;
    if (SplitScheme(text, scheme, rest)) {
        if (std::any_of(rest.begin(), rest.end(), IsBlank)) return std::nullopt;
        return FromUrl(scheme, rest, portGiven);
    }
    const std::vector<std::string_view> words = Words(text);
    std::size_t at = 0;
    CallProtocol protocol = CallProtocol::Telnet;
    if (words.size() >= 2) {
        if (const auto named = ProtocolNamed(words[0])) {
            protocol = *named;
            at = 1;
        }
    }
    if (words.size() - at == 1) return HostAndPort(words[at], protocol, portGiven);
    if (words.size() - at == 2) {
        const auto port = PortNumber(words[at + 1]);
        if (!port || words[at].find(':') != std::string_view::npos) return std::nullopt;
        auto address = HostAndPort(words[at], protocol, portGiven);
        if (address) {
            address->port = *port;
            *portGiven = true;
        }
        return address;
    }
    return std::nullopt;
}

std::vector<InternetAddress> ParseInternetAddresses(std::string_view field) {
    std::vector<InternetAddress> found;
    auto add = [&](InternetAddress address) {
        if (std::find(found.begin(), found.end(), address) == found.end()) found.push_back(std::move(address));
    };
    std::size_t start = 0;
    while (start < field.size()) {
        // The piece ends at the first ';' or ',' outside parentheses.
        std::size_t end = start;
        int depth = 0;
        for (; end < field.size(); ++end) {
            const char c = field[end];
            if (c == '(') ++depth;
            else if (c == ')' && depth > 0) --depth;
            else if ((c == ';' || c == ',') && depth == 0) break;
        }
        const std::string_view piece = Trimmed(field.substr(start, end - start));
        start = end + 1;
        const std::size_t open = piece.find('(');
        if (open != std::string_view::npos) {
            if (piece.back() != ')') continue;
            const std::string_view host = Trimmed(piece.substr(0, open));
            for (InternetAddress& address : FromNodelistForm(host, piece.substr(open + 1, piece.size() - open - 2)))
                add(std::move(address));
            continue;
        }
        if (auto address = ParseInternetAddress(piece)) add(std::move(*address));
    }
    return found;
}

std::string AddressUrl(const InternetAddress& address) {
    const bool v6 = address.host.find(':') != std::string::npos;
    return std::string(ProtocolName(address.protocol)) + "://" + (v6 ? "[" : "") + address.host + (v6 ? "]" : "") +
           ":" + std::to_string(address.port);
}

std::string InternetFieldText(const std::vector<InternetAddress>& addresses) {
    if (addresses.empty()) return {};
    if (addresses.size() == 1) return AddressUrl(addresses.front());
    const bool oneHost = std::all_of(addresses.begin(), addresses.end(), [&](const InternetAddress& a) {
        return EqualsIgnoringCase(a.host, addresses.front().host);
    });
    std::string text;
    if (oneHost && addresses.front().host.find(':') == std::string::npos) {
        text = addresses.front().host + " (";
        for (std::size_t i = 0; i < addresses.size(); ++i)
            text += (i ? ", " : "") + std::string(ProtocolName(addresses[i].protocol)) + ":" +
                    std::to_string(addresses[i].port);
        return text + ")";
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) text += (i ? ", " : "") + AddressUrl(addresses[i]);
    return text;
}

}  // namespace tools
