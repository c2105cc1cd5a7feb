#pragma once
// What the viewer says about itself under its name on the error screen.

#include <string_view>

namespace app {

inline constexpr std::string_view ProgramName = "TALQUIRE";
inline constexpr std::string_view ProgramNotice = "Australian BBS list viewer. Freeware: copy it and pass it on.";

}  // namespace app
