#include "app/viewer_state.h"

namespace app {

std::uint8_t CurrentState = 0;
std::uint8_t StartState = 0;
platform::CountedString DataFileName;
platform::CountedString StateAdjective;
platform::RecordFile DataFile;
format::BbsRecord CurrentEntry;
std::int16_t CurrentRecord = 0;
std::int16_t LastRecord = 0;
platform::CountedString RecordCountText;
bool QuitRequested = false;
platform::CountedString FindText;

}  // namespace app
