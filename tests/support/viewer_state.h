#pragma once
// The viewer's global state back to its zeroed start, for tests and fuzz
// checks, which run many programs in one process.

#include "app/viewer_state.h"

namespace testing_support {

inline void ResetViewerState() {
    app::CurrentState = 0;
    app::StartState = 0;
    app::DataFileName.clear();
    app::StateAdjective.clear();
    app::DataFile = platform::RecordFile{};
    app::CurrentEntry = format::BbsRecord{};
    app::CurrentRecord = 0;
    app::LastRecord = 0;
    app::RecordCountText.clear();
    app::QuitRequested = false;
    app::FindText.clear();
}

}  // namespace testing_support
