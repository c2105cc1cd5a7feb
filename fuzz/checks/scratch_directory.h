#pragma once
// Real directories for the checks that need files: each is new, under the
// temporary directory, and goes with everything in it when the process ends.

#include <string>

namespace fuzzing {

// Makes a fresh directory and gives its path; aborts when none can be made.
std::string MakeScratchDirectory();

}  // namespace fuzzing
