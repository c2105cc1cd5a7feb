#pragma once
// The state data files: plain arrays of 1265-byte BBS records with no
// header. Opening names DataFileName; an error shows the error screen and
// ends the program with exit code 1, so the open returns only on success.

#include <cstdint>

#include "format/data_file_limits.h"

namespace app {

// Opens DataFileName as DataFile; sets CurrentRecord to 0, LastRecord and
// RecordCountText.
void OpenDataFile();

// Reads record index (0 to LastRecord) of DataFile into CurrentEntry; an
// I/O failure or a short read ends the program with a run-time error.
void ReadEntry(std::int16_t index);

// Closes DataFile; an I/O failure ends the program with a run-time error.
void CloseDataFile();

}  // namespace app
