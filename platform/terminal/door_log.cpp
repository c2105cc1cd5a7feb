#include "platform/terminal/door_log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "format/cp437.h"

namespace platform::terminal {
namespace {

std::string LocalTime(std::time_t t) {
    struct tm local;
    localtime_r(&t, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

std::string Quoted(std::string_view cp437) {
    std::string out = "\"";
    for (char ch : cp437) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (b < 0x20 || b == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else if (b < 0x80) {
            out.push_back(ch);
        } else {
            out += Cp437Utf8(b);
        }
    }
    return out + "\"";
}

}  // namespace

std::string DoorLogLine(const DoorLogEntry& e) {
    std::string line = "start=" + LocalTime(e.start) + " end=" + LocalTime(e.end);
    line += " node=" + (e.node > 0 ? std::to_string(e.node) : std::string("-"));
    line += " caller=" + (e.caller.empty() ? std::string("-") : Quoted(e.caller));
    line += " duration=" + std::to_string(e.end >= e.start ? e.end - e.start : 0) + "s";
    line += " ended=" + e.ended + "\n";
    return line;
}

int OpenDoorLog(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
}

bool AppendDoorLog(int fd, std::string_view line) {
    for (;;) {
        const ssize_t n = write(fd, line.data(), line.size());
        if (n < 0 && errno == EINTR) continue;
        return n == static_cast<ssize_t>(line.size());
    }
}

}  // namespace platform::terminal
