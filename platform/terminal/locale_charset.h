#pragma once
// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), which is
// what a local terminal is set to show and to send. Read without changing
// the process's own locale: the program's text is CP437 bytes, and no
// library call of it may start reading them as the locale's characters.

#include <array>
#include <cstdint>

namespace platform::terminal {

struct LocaleCharset {
    bool utf8 = true;
    // For a single-byte set: the character each byte 128-255 stands for,
    // 0 where it stands for none.
    std::array<char32_t, 128> high{};
};

LocaleCharset LocaleCharsetFromEnvironment();

}  // namespace platform::terminal
