// Weak stand-ins for services that other rooms are still building, so the
// viewer builds and its tests run meanwhile. Each goes when the real one
// arrives; the real definitions win over these at link time.

#include "app/pick_dialog.h"
#include "host/host_check.h"
#include "platform/console.h"
#include "tui/pick_list.h"

#define STAND_IN __attribute__((weak))

namespace tui {
STAND_IN void PickListDefaults() {}
}  // namespace tui

namespace host {
STAND_IN void StartHostCheck() { platform::ApplyStartupConsoleSettings(); }
}  // namespace host

namespace app {
STAND_IN void PickBbs() {}
}  // namespace app
