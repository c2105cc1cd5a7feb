#include "platform/terminate.h"

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/console.h"

namespace platform {

void Terminate(int code) {
    CurrentBackend().Exit(code);
    std::abort();  // a backend's Exit never comes back
}

const char* RunErrorText(int code, RunErrorSite site) {
    static char line[64];
    const auto value = static_cast<std::uint32_t>(site);
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", code & 0xFFFF,
                  static_cast<unsigned>(value >> 16), static_cast<unsigned>(value & 0xFFFF));
    return line;
}

void RunError(int code, RunErrorSite site) {
    WriteText(RunErrorText(code, site));
    WriteLineBreak();
    Terminate(code);
}

}  // namespace platform
