#pragma once
// The addresses a terminal can call, read from an entry's Internet field
// however people and importers write them: "telnet://bbs.example.org:2323",
// "bbs.example.org:2323", "ssh bbs.example.org 2222", "rlogin://[2001:db8::1]",
// and the nodelist form "bbs.example.org (telnet:2323, binkp:24554); other.org
// (telnet)". Pure functions of their text: no name lookup, no I/O.
//
// Whatever comes back is safe to hand to a program's argument list: a host
// is a DNS name, a dotted IPv4 address or an IPv6 literal, never starts with
// '-', and holds no blank, quote, control or shell character; a port is
// 1-65535.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

enum class CallProtocol { Telnet, Ssh, Rlogin };

struct InternetAddress {
    CallProtocol protocol = CallProtocol::Telnet;
    std::string host;  // as written (case kept), IPv6 without its brackets
    std::uint16_t port = 23;

    bool operator==(const InternetAddress&) const = default;
};

// "telnet", "ssh", "rlogin".
std::string_view ProtocolName(CallProtocol protocol);
// The protocol a name stands for, ignoring case ("Telnet", "SSH", "RLogin").
std::optional<CallProtocol> ProtocolNamed(std::string_view name);
// 23, 22, 513.
std::uint16_t DefaultPort(CallProtocol protocol);

// "23" as a port: 1-65535, digits only.
std::optional<std::uint16_t> ParsePort(std::string_view text);

// A DNS name with at least one dot (a trailing dot allowed), a dotted IPv4
// address, or an IPv6 literal without brackets.
bool IsHostName(std::string_view host);

// Every callable address of an Internet field, in the order written, each
// once. Pieces are separated by ';' or ',' (outside parentheses). A piece is:
//   scheme://[user@]host[:port][/...]   scheme telnet, ssh or rlogin; others
//                                       (http, binkp ...) are not callable
//   host[:port]  or  host port          telnet
//   PROTOCOL host [port]                e.g. "ssh bbs.example.org 2222"
//   host (PROTOCOL[:port], ...)         as import-nodelist writes them
// A piece that is none of these yields nothing.
std::vector<InternetAddress> ParseInternetAddresses(std::string_view field);

// One address in the first four forms above; nullopt for anything else.
// portGiven tells whether the text named the port itself.
std::optional<InternetAddress> ParseInternetAddress(std::string_view text, bool* portGiven = nullptr);

// "telnet://host:port", the IPv6 host in brackets.
std::string AddressUrl(const InternetAddress& address);

// The shortest text ParseInternetAddresses reads back to the same list: one
// address as its URL, several on one host as "host (telnet:23, ssh:2222)",
// otherwise URLs apart by ", ".
std::string InternetFieldText(const std::vector<InternetAddress>& addresses);

}  // namespace tools
