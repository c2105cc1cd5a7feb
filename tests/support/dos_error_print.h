#pragma once
// DOS errors in test messages by their number, as the run-time error line
// gives them, rather than as the bytes of an enumeration.

#include <ostream>

#include "platform/dos_errors.h"

namespace platform {

inline std::ostream& operator<<(std::ostream& out, DosError error) {
    return out << "DOS error " << DosErrorCode(error);
}

}  // namespace platform
