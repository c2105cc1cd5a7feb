#pragma once
// The usage screen of -? and /?.

namespace app {

// Writes the usage text over the whole screen, shows the cursor and ends
// the program with exit code 0; the text stays on the screen.
[[gnu::cold]] [[noreturn]] void ShowUsage();

}  // namespace app
