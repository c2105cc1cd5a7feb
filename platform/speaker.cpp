#include "platform/speaker.h"

#include "platform/backend.h"
#include "platform/pc.h"

namespace platform {
namespace {

constexpr long TimerClock = 1193181;

}  // namespace

void Tone(int hz) {
    if (hz <= 18) return;  // the divisor would not fit the timer's 16 bits
    ThePc().speaker.divisor = static_cast<std::uint16_t>(TimerClock / hz);
    ThePc().speaker.on = true;
}

void Silence() { ThePc().speaker.on = false; }

void Pause(int ms) {
    if (ms <= 0) return;
    CurrentBackend().Sleep(ms);
}

}  // namespace platform
