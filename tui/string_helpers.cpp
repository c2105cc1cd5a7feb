#include "tui/string_helpers.h"

#include <string>

#include "platform/ascii.h"

namespace tui {

platform::CountedString RepeatChar(int count, int character) {
    return platform::CountedString(static_cast<std::size_t>(count & 0xFF), static_cast<char>(character & 0xFF));
}

platform::CountedString NumberText(int number) {
    platform::CountedString digits = std::to_string(number & 0xFFFF);
    if (digits.size() == 1) digits.insert(0, 1, '0');
    return digits;
}

platform::CountedString UpperCase(std::string_view text) {
    platform::CountedString upper(text);
    for (char& ch : upper) ch = platform::UpperAscii(ch);
    return upper;
}

}  // namespace tui
