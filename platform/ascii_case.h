#pragma once
// Upper-casing as DOS did it: the letters a-z become capitals and every
// other byte, the CP437 letters from 80h up included, stays as it is. No
// locale is consulted, so a name or key means the same everywhere.

#include <string>
#include <string_view>

namespace platform {

constexpr char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

inline std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& ch : upper) ch = UpperAscii(ch);
    return upper;
}

}  // namespace platform
