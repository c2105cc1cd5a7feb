#pragma once
// The F3 dialog: lists the state's system names and shows the one picked.

namespace app {

void PickBbs();

}  // namespace app
