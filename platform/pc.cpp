#include "platform/pc.h"

#include "platform/dos.h"

namespace platform {
namespace {

Pc Machine;

}  // namespace

Pc& ThePc() { return Machine; }

// The settings the other layers assign directly are names for fields of the
// one PC. Bound to its address, they are fixed before any code runs and stay
// right across ThePc() = Pc{}.
constinit std::uint8_t& CurrentAttribute = Machine.console.currentAttribute;
constinit std::uint8_t& StartupAttribute = Machine.console.startupAttribute;
constinit std::uint16_t& StartupVideoMode = Machine.console.startupVideoMode;
constinit bool& BreakChecking = Machine.console.breakChecking;
constinit std::uint8_t& FileOpenMode = Machine.dos.fileOpenMode;

}  // namespace platform
