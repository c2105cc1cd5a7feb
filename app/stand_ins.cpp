// Weak stand-ins for services that other rooms are still building, so the
// viewer builds and its tests run meanwhile. Each goes when the real one
// arrives; the real definitions win over these at link time.

#include "app/pick_dialog.h"

#define STAND_IN __attribute__((weak))

namespace app {
STAND_IN void PickBbs() {}
}  // namespace app
