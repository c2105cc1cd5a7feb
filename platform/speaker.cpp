#include "platform/speaker.h"

#include "platform/backend.h"

namespace platform {
namespace {

constexpr long TimerClock = 1193181;

bool On = false;
std::uint16_t Divisor = 0;

}  // namespace

void Tone(int hz) {
    if (hz <= 18) return;  // the divisor would not fit the timer's 16 bits
    Divisor = static_cast<std::uint16_t>(TimerClock / hz);
    On = true;
}

void Silence() { On = false; }

void Pause(int ms) {
    if (ms <= 0) return;
    CurrentBackend().Sleep(ms);
}

bool SpeakerOn() { return On; }

int SpeakerFrequency() { return Divisor == 0 ? 0 : static_cast<int>(TimerClock / Divisor); }

std::uint16_t SpeakerDivisor() { return Divisor; }

void ResetSpeakerForTest() {
    On = false;
    Divisor = 0;
}

}  // namespace platform
