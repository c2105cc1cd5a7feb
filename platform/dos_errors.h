#pragma once
// DOS error numbers, and the one that stands for a Linux errno value.

#include <cstdint>

namespace platform {

// DOS error numbers as DOS and the run-time library give them. Every DOS
// service that can fail gives one, and no caller may drop it unread.
enum class [[nodiscard]] DosError : std::uint16_t {
    Ok = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    NotEnoughMemory = 8,
    InvalidAccess = 12,  // FileOpenMode's access bits are not 0, 1 or 2
    NoMoreFiles = 18,
    DiskReadError = 100,  // a read that returned less than a whole record
    FileNotOpen = 103,
};

// The number itself, as the run-time error line and the exit code give it.
constexpr int DosErrorCode(DosError error) { return static_cast<int>(error); }

// The nearest DOS error for a failed Linux call that opens, inspects or
// lists a file or directory. Reads have their own answer (100).
DosError DosErrorFromErrno(int error);

}  // namespace platform
