#include "app/command_line.h"

#include "platform/dos.h"
#include "tui/string_helpers.h"

namespace app {

namespace {

// The index of the first argument that begins with prefix, or 0.
int FirstMatch(const platform::CountedString& prefix) {
    if (prefix.empty()) return 0;
    for (int index = 1; index <= platform::ParamCount(); ++index) {
        const platform::CountedString upper = tui::UpperCase(platform::ParamStr(index));
        if (upper.compare(0, prefix.size(), prefix) == 0) return index;
    }
    return 0;
}

}  // namespace

bool OptionPresent(const platform::CountedString& prefix) { return FirstMatch(prefix) != 0; }

platform::CountedString OptionValue(const platform::CountedString& prefix) {
    const int index = FirstMatch(prefix);
    if (index == 0) return {};
    return platform::ParamStr(index).substr(prefix.size());
}

}  // namespace app
