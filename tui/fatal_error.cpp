#include "tui/fatal_error.h"

#include <string>

#include "platform/console.h"
#include "tui/string_helpers.h"

namespace tui {
namespace {

constexpr std::string_view Bullet = " \xFE ";

// 79 so that the rule never wraps on an 80-column screen.
void WriteRule() {
    platform::CurrentAttribute = 11;
    platform::WriteText(RepeatChar(79, 0xC4));
    platform::WriteLineBreak();
}

void WriteBulletLine(std::uint8_t bulletAttribute, std::uint8_t textAttribute, std::string_view text) {
    platform::CurrentAttribute = bulletAttribute;
    platform::WriteText(Bullet);
    platform::CurrentAttribute = textAttribute;
    platform::WriteText(text);
    platform::WriteLineBreak();
}

}  // namespace

void FatalError(std::string_view message, std::string_view programName, std::string_view notice,
                std::string_view version) {
    platform::CurrentAttribute = 0;
    platform::ClearViewport();
    WriteRule();
    WriteBulletLine(12, 7, std::string(programName) + ", v" + std::string(version));
    WriteBulletLine(15, 7, notice);
    WriteBulletLine(9, 15, message);
    WriteRule();
}

}  // namespace tui
