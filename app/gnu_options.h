#pragma once
// `--help` and `--version` as GNU programs answer them: on standard output,
// with exit status 0, before the host check and without taking the screen.
// They are whole arguments in lower case; the original's own options
// (`-S`, `-?`, `/?`, `-N`) are untouched by them.

#include <string>

namespace app {

// The text that the first `--help` or `--version` among the arguments asks
// for; empty when neither is given.
std::string GnuOptionText(int argc, const char* const* argv);

// Writes the text to standard output and gives the exit status: 0, or 1
// with a message on standard error when it could not be written.
int WriteGnuOptionText(const std::string& text);

}  // namespace app
