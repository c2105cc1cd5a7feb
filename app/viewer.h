#pragma once
// The program: the facilities started in their fixed order, the viewer's
// own start-up, the key loop of the entry screen and the exit. It never
// returns; every way out ends the program through Terminate.

namespace app {

[[noreturn]] void RunViewer(int argc, const char* const* argv);

}  // namespace app
