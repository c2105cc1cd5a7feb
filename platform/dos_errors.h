#pragma once
// The DOS error number that stands for a Linux errno value.

#include <cstdint>

namespace platform {

// The nearest DOS error for a failed Linux call that opens, inspects or
// lists a file or directory. Reads have their own answer (100).
std::uint16_t DosErrorFromErrno(int error);

}  // namespace platform
