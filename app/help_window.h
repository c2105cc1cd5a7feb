#pragma once
// The help window of F1.

namespace app {

// Shows the keys over the entry screen until Esc, then puts back the screen
// exactly as it was.
void ShowHelp();

}  // namespace app
