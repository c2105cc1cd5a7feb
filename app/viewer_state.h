#pragma once
// The viewer's global state, shared by the start-up, the data files, the
// entry screen and the dialogs. Everything lives for the whole run and
// starts zeroed.

#include <cstdint>

#include "format/bbs_record.h"
#include "platform/counted_string.h"
#include "platform/dos.h"

namespace app {

// Row of the state table under the menu's bar (1-8); after Enter, the state
// whose file is open.
extern std::uint8_t CurrentState;
// Row the menu highlights when it opens; 0 means none (row 1 is used).
extern std::uint8_t StartState;
// The chosen state's data file; empty until a state was chosen with Enter.
extern platform::CountedString DataFileName;
// The chosen state's adjective for the title bar.
extern platform::CountedString StateAdjective;
extern platform::RecordFile DataFile;
// The record last read from DataFile.
extern format::BbsRecord CurrentEntry;
// 0-based index of the entry shown, and of the last entry of DataFile.
extern std::int16_t CurrentRecord;
extern std::int16_t LastRecord;
// The entry count as the counter shows it, made when the file is opened
// (again when another node replaced or resized it).
extern platform::CountedString RecordCountText;
extern bool QuitRequested;
// The text last searched for with "/", which "n" and "N" search for again;
// empty until the first search.
extern platform::CountedString FindText;

}  // namespace app
