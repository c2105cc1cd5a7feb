// Stand-in until the command-line lookup lands; the real one replaces it.
#include "app/command_line.h"
#include "platform/dos.h"

namespace app {

__attribute__((weak)) platform::CountedString OptionValue(const platform::CountedString& prefix) {
    if (prefix.empty()) return {};
    for (int i = 1; i <= platform::ParamCount(); ++i) {
        const platform::CountedString argument = platform::ParamStr(i);
        if (argument.size() < prefix.size()) continue;
        bool match = true;
        for (std::size_t k = 0; k < prefix.size(); ++k) {
            char ch = argument[k];
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            if (ch != prefix[k]) match = false;
        }
        if (match) return argument.substr(prefix.size());
    }
    return {};
}

}  // namespace app
