#pragma once
// The PC speaker and the millisecond pause. Tone and Silence keep the
// speaker's state and make no sound (a terminal has only its bell, which
// byte 7 on the console rings).

#include <cstdint>

namespace platform {

void Tone(int hz);
void Silence();
void Pause(int ms);

}  // namespace platform
