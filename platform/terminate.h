#pragma once
// Ending the program: Terminate with an exit code, and the run-time error
// that ends it at once after an I/O failure.
//
// The run-time error line reads "Runtime error NNN at SSSS:OOOO." where NNN
// is the DOS error code (also the exit code), SSSS names the service that
// failed and OOOO the operation within it, so a user's report points at the
// failing call:
//
//   0001 record files: 0001 open, 0002 read, 0003 seek, 0004 size,
//                      0005 close
//   0003 directory:    0002 current directory
//
// The sites are the RunErrorSite values below. Their numbers stay as they
// were when sites that nothing raised were taken out, so that a report
// reads the same in every version.

#include <cstdint>

#include "platform/dos_errors.h"

namespace platform {

enum class RunErrorSite : std::uint32_t {
    FileOpen = 0x0001'0001,
    FileRead = 0x0001'0002,
    FileSeek = 0x0001'0003,
    FileSize = 0x0001'0004,
    FileClose = 0x0001'0005,
    CurrentDirectory = 0x0003'0002,
};

// Flushes console output and ends the program; the screen is left as it is.
[[noreturn]] void Terminate(int code);

// Writes the run-time error line at the cursor, then Terminate with the
// error's number.
[[noreturn]] void RunError(DosError error, RunErrorSite site);

// The line RunError writes, without the line break.
const char* RunErrorText(DosError error, RunErrorSite site);

}  // namespace platform
