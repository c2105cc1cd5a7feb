#pragma once
// The talquire-dat command line: build, dump, check, find, import-nodelist.

#include <iosfwd>

namespace tools {

// Exit codes, as the help text lists them.
enum DataToolExit : int {
    ExitOk = 0,
    ExitFaults = 1,  // invalid input, unsound file, nothing found
    ExitUsage = 2,   // the command line is wrong
    ExitFiles = 3,   // a file could not be read or written
};

int RunDataTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace tools
