#pragma once
// The talquire-dat command line: the table of subcommands and what each does.

#include <iosfwd>
#include <string>

namespace tools {

// Exit codes, as the help text lists them.
enum DataToolExit : int {
    ExitOk = 0,
    ExitFaults = 1,  // invalid input, unsound file, nothing found
    ExitUsage = 2,   // the command line is wrong
    ExitFiles = 3,   // a file could not be read or written
};

// Where a subcommand reads and writes.
struct ToolContext {
    std::ostream& out;
    std::ostream& err;
    int inputFd = 0;                // what "-" as an input file reads
    bool outputIsTerminal = false;  // out is a terminal: no byte of data may reach it raw
};

int RunDataTool(int argc, const char* const* argv, const ToolContext& context);

// The same with standard input for "-" and output that is not a terminal.
int RunDataTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// One diagnostic line on the error stream, with the program's name in front.
void Complain(const ToolContext& context, const std::string& line);

}  // namespace tools
