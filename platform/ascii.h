#pragma once
// Letter case as DOS knows it: only a-z and A-Z have a case. The code page's
// own letters (128-255) stay as they are, as DOS's upper-casing of names and
// of the command line left them.

namespace platform {

constexpr char UpperAscii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace platform
