#pragma once
// The error screen for a failure the program cannot get past: the report
// between two rules on a cleared screen. The caller ends the program.

#include <string_view>

namespace tui {

// Leaves the cursor at the start of the line under the closing rule and
// CurrentAttribute at 11; the cursor's visibility is not touched.
[[gnu::cold]] void FatalError(std::string_view message, std::string_view programName, std::string_view notice,
                std::string_view version);

}  // namespace tui
