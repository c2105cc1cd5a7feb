// Any text as a BBS's drop file: it reads either as what a BBS may say (a
// node of 1-250, the time left not negative, a socket's descriptor not
// negative, the caller's name the one its line gives) or as a fault on a
// line of the file, quoting that line, or on a line past the end that it
// says is missing. The text with LF line ends reads as with CR LF.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz/checks/fuzz_checks.h"
#include "platform/terminal/drop_file.h"

namespace fuzzing {

namespace {

using platform::terminal::DropFile;
using platform::terminal::DropFileFault;
using platform::terminal::DropFileLink;

// The file's lines as a DOS or Unix editor has them: LF or CR LF between
// them, the last one ended or not, and an end-of-file mark (^Z, or NULs
// padding a record) no line.
std::vector<std::string_view> LinesOf(std::string_view text) {
    while (!text.empty() && (text.back() == '\x1A' || text.back() == '\0')) text.remove_suffix(1);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string Described(const std::variant<DropFile, DropFileFault>& result) {
    if (const auto* f = std::get_if<DropFileFault>(&result)) return "line " + std::to_string(f->line) + ": " + f->message;
    const DropFile& d = std::get<DropFile>(result);
    return std::string(d.door32 ? "DOOR32.SYS" : "DOOR.SYS") + " link " + std::to_string(static_cast<int>(d.link)) +
           " handle " + std::to_string(d.handle) + " node " + std::to_string(d.node) + " caller \"" + d.caller +
           "\" seconds " + std::to_string(d.secondsLeft) + (d.ansi ? " ANSI" : " plain");
}

// The text with every line break (an LF, and any CRs before it) one LF, or
// one CR LF.
std::string WithLineEnds(std::string_view text, std::string_view end) {
    std::string out;
    for (char c : text) {
        if (c != '\n') {
            out += c;
            continue;
        }
        while (!out.empty() && out.back() == '\r') out.pop_back();
        out += end;
    }
    return out;
}

}  // namespace

std::string CheckDropFileInput(FuzzInput input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    const auto result = platform::terminal::ParseDropFile(text);
    const std::vector<std::string_view> lines = LinesOf(text);

    if (const auto* fault = std::get_if<DropFileFault>(&result)) {
        if (fault->message.empty()) return "a fault without a message";
        const bool missing = fault->message.starts_with("missing");
        if (missing && fault->line <= static_cast<int>(lines.size()))
            return "line " + std::to_string(fault->line) + " of " + std::to_string(lines.size()) + " is said to be missing";
        if (!missing && (fault->line < 1 || fault->line > static_cast<int>(lines.size())))
            return "a fault on line " + std::to_string(fault->line) + " of a file of " + std::to_string(lines.size());
        if (!missing && fault->message.front() == '"') {
            const std::string quoted = "\"" + std::string(Trimmed(lines[static_cast<std::size_t>(fault->line - 1)]).substr(0, 40)) + "\"";
            if (!fault->message.starts_with(quoted)) return "the fault on line " + std::to_string(fault->line) + " quotes another text";
        }
    } else {
        const DropFile& d = std::get<DropFile>(result);
        if (d.node < 1 || d.node > platform::terminal::HighestDropFileNode) return "node " + std::to_string(d.node);
        if (d.secondsLeft < 0) return std::to_string(d.secondsLeft) + " seconds left";
        if (d.link == DropFileLink::Socket && d.handle < 0) return "socket descriptor " + std::to_string(d.handle);
        // DOOR32.SYS names the caller on line 6, or by handle on line 7 when
        // that is empty; DOOR.SYS on line 10.
        const auto line = [&](std::size_t n) { return n <= lines.size() ? Trimmed(lines[n - 1]) : std::string_view{}; };
        const std::string_view named = d.door32 ? (line(6).empty() ? line(7) : line(6)) : line(10);
        if (d.caller != named) return "the caller is \"" + d.caller + "\", the file says \"" + std::string(named) + "\"";
    }

    const std::string lf = WithLineEnds(text, "\n");
    const std::string crlf = WithLineEnds(text, "\r\n");
    const std::string withLf = Described(platform::terminal::ParseDropFile(lf));
    const std::string withCrLf = Described(platform::terminal::ParseDropFile(crlf));
    if (withLf != withCrLf) return "LF gives " + withLf + ", CR LF " + withCrLf;
    return {};
}

}  // namespace fuzzing
