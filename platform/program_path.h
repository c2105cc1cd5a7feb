#pragma once
// Whether a program can be started by name, as execvp would find it.

#include <string_view>

namespace platform {

// A name with a slash is a path; any other is looked up in PATH (an empty
// PATH entry is the current directory). True for an executable file.
[[gnu::cold]] bool ProgramOnPath(std::string_view name);

}  // namespace platform
