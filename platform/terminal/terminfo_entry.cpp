#include "platform/terminal/terminfo_entry.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace platform::terminal {
namespace {

std::string StringCapability(const char* name) {
    const char* value = tigetstr(name);
    // Absent (null) or not a string capability ((char*)-1).
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return value;
}

}  // namespace

std::optional<TerminfoEntry> ReadTerminfo(const char* term) {
    if (term == nullptr || *term == '\0') return std::nullopt;
    int status = 0;
    // The descriptor only matters for the library's own size queries; with a
    // status to fill in it never prints and never exits.
    if (setupterm(term, STDOUT_FILENO, &status) != OK || status != 1) return std::nullopt;
    TerminfoEntry entry;
    entry.backColourErase = tigetflag("bce") > 0;
    entry.autoRightMargin = tigetflag("am") > 0;
    entry.newlineGlitch = tigetflag("xenl") > 0;
    entry.colours = tigetnum("colors");
    if (entry.colours < 0) entry.colours = -1;
    entry.cursorAddress = StringCapability("cup");
    entry.columnAddress = StringCapability("hpa");
    entry.rowAddress = StringCapability("vpa");
    entry.eraseChars = StringCapability("ech");
    entry.repeatChar = StringCapability("rep");
    entry.acsChars = StringCapability("acsc");
    entry.enterBold = StringCapability("bold");
    entry.enterUnderline = StringCapability("smul");
    entry.enterReverse = StringCapability("rev");
    entry.keyMouse = StringCapability("kmous");
    // The entry is read once; the library's copy is not needed again.
    del_curterm(cur_term);
    return entry;
}

}  // namespace platform::terminal
