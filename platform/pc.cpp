#include "platform/pc.h"

namespace platform {

Pc PcMachine;

}  // namespace platform
