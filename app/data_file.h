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

// Other nodes update the lists while callers read them: talquire-dat build
// puts a new file in place by rename, an editor may rewrite one in place.
// When DataFileName now names another file than DataFile, or DataFile's size
// has changed, the file is opened again as OpenDataFile opens it (with its
// error screens) and the count taken afresh; CurrentRecord stays, or becomes
// the last entry when it is past the new count. Gives false, and changes
// nothing, while the changed file holds no whole record (a rewrite under
// way): CurrentEntry and the count are then the last ones read, and the
// file must not be read until a later call gives true.
[[nodiscard]] bool ReopenChangedDataFile();

}  // namespace app
