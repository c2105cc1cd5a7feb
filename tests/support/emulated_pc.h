#pragma once
// The emulated PC as tests see it: one value (platform/pc.h) that a test
// reads its devices from, sets its seams in and powers back on whole.

#include "platform/pc.h"

namespace testing_support {

// Screen, BIOS, keyboard, mouse driver, speaker and DOS back to power-on,
// seams and command line included (the backend in use stays installed).
inline void PowerOnPc() { platform::ThePc() = platform::Pc{}; }

}  // namespace testing_support
