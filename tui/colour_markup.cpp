#include "tui/colour_markup.h"

#include <cstdint>
#include <limits>

#include "platform/console.h"

namespace tui {
namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

std::uint8_t MarkupAttribute(std::string_view number) {
    std::size_t at = 0;
    while (at < number.size() && number[at] == ' ') ++at;
    bool negative = false;
    if (at < number.size() && (number[at] == '+' || number[at] == '-')) {
        negative = number[at] == '-';
        ++at;
    }
    int base = 10;
    if (at < number.size() && number[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == number.size()) return 0;

    // The magnitude may reach 2^31 only for a negative number; anything
    // larger does not fit and reads as 0, like every other bad number.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : std::numeric_limits<std::int32_t>::max();
    std::int64_t value = 0;
    for (; at < number.size(); ++at) {
        const int digit = HexDigit(number[at]);
        if (digit < 0 || digit >= base) return 0;
        value = value * base + digit;
        if (value > limit) return 0;
    }
    if (negative) value = -value;
    return static_cast<std::uint8_t>(value & 0xFF);
}

void WriteMarkup(int col, int row, std::string_view markup, bool clearToEnd) {
    if (col >= 1 && row >= 1) platform::MoveCursor(col, row);

    std::string_view rest = markup;
    for (std::size_t bar = rest.find('|'); bar != std::string_view::npos; bar = rest.find('|')) {
        platform::CurrentAttribute = MarkupAttribute(rest.substr(0, bar));
        rest.remove_prefix(bar + 1);
        // Without a closing "#" the text is empty and the rest is read
        // again from its start as the next number.
        const std::size_t hash = rest.find('#');
        if (hash == std::string_view::npos) continue;
        const std::string_view text = rest.substr(0, hash);
        rest.remove_prefix(hash + 1);
        if (!text.empty()) platform::WriteText(text);
    }
    if (clearToEnd) platform::ClearToLineEnd();
}

}  // namespace tui
