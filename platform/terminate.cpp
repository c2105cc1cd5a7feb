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

const char* RunErrorText(DosError error, RunErrorSite site) {
    static char line[64];
    const auto value = static_cast<std::uint32_t>(site);
    std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", DosErrorCode(error),
                  static_cast<unsigned>(value >> 16), static_cast<unsigned>(value & 0xFFFF));
    return line;
}

void RunError(DosError error, RunErrorSite site) {
    WriteText(RunErrorText(error, site));
    WriteLineBreak();
    Terminate(DosErrorCode(error));
}

}  // namespace platform
