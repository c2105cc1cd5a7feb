#include "platform/terminal/link_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform::terminal {

std::optional<bool> ParseTelnetSetting(const char* value) {
    if (!value || !*value || std::strcmp(value, "0") == 0) return false;
    if (std::strcmp(value, "1") == 0) return true;
    return std::nullopt;
}

bool TelnetFromEnvironment() {
    const char* value = std::getenv("TALQUIRE_TELNET");
    if (auto on = ParseTelnetSetting(value)) return *on;
    std::string shown;
    for (const char* p = value; *p && shown.size() < 40; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        shown.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    std::fprintf(stderr, "talquire: TALQUIRE_TELNET=%s is not known; use 1 or 0\n", shown.c_str());
    std::exit(2);
}

bool IsDoorLink(const LinkSettings& link) { return link.charset.named || link.telnet; }

void EscapeTelnetOutput(std::string& bytes) {
    const auto count = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\xFF'));
    if (count == 0) return;
    std::string escaped;
    escaped.reserve(bytes.size() + count);
    for (char c : bytes) {
        escaped.push_back(c);
        if (c == '\xFF') escaped.push_back(c);
    }
    bytes.swap(escaped);
}

}  // namespace platform::terminal
