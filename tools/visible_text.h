#pragma once
// Text from files and command lines made safe to show on a terminal: no
// byte of it can start an escape sequence, move the cursor or ring the bell.

#include <string>
#include <string_view>

namespace tools {

// UTF-8 text with every control character written as an escape: C0 and DEL
// as \x1B, the C1 controls as \u009B, and each byte that is not part of a
// UTF-8 character as \xE9. Everything else is unchanged.
std::string VisibleText(std::string_view text);

}  // namespace tools
