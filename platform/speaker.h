#pragma once
// The PC speaker and the millisecond pause. Tone and Silence keep the
// speaker's state and make no sound (a terminal has only its bell, which
// byte 7 on the console rings).

#include <cstdint>

namespace platform {

void Tone(int hz);
void Silence();
void Pause(int ms);

bool SpeakerOn();
int SpeakerFrequency();        // the frequency the timer divisor gives
std::uint16_t SpeakerDivisor();  // timer channel 2 divisor, 1193181 div hz

void ResetSpeakerForTest();

}  // namespace platform
