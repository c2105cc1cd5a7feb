#pragma once
// The emulated DOS on Linux: files of fixed-size records, paths, the
// environment, the command line, the current directory and free space.
//
// The Linux file system is drive C:. C:\BBS\CONFIG.EZY is /BBS/CONFIG.EZY,
// both \ and / separate components, and every component is matched without
// regard to case (an exact match wins). Another drive letter does not exist.
// These services only read: nothing here creates, writes or removes a file.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/counted_string.h"

namespace platform {

// DOS error numbers as DOS and the run-time library give them.
enum DosError : std::uint16_t {
    DosOk = 0,
    DosFileNotFound = 2,
    DosPathNotFound = 3,
    DosTooManyOpenFiles = 4,
    DosAccessDenied = 5,
    DosInvalidHandle = 6,
    DosNotEnoughMemory = 8,
    DosInvalidAccess = 12,  // FileOpenMode's access bits are not 0, 1 or 2
    DosInvalidDrive = 15,
    DosNoMoreFiles = 18,
    DosDiskReadError = 100,  // a read that returned less than a whole record
    DosFileNotOpen = 103,
};

// The access-and-sharing byte of the next open: bits 0-2 access (0 read,
// 2 read/write), bits 4-6 sharing (4 deny none). 2 at start-up.
extern std::uint8_t& FileOpenMode;

// A file of fixed-size records.
struct RecordFile {
    CountedString name;          // as assigned, in DOS form
    int handle = -1;             // the Linux descriptor while open
    std::uint32_t recordSize = 0;
};

void AssignFile(RecordFile& file, const CountedString& name);

// Opens the existing file with FileOpenMode for records of recordSize bytes
// and gives the DOS result (0 when it is open). For callers that look at
// the result themselves.
std::uint16_t TryOpenRecordFile(RecordFile& file, std::uint32_t recordSize);

// The same open; a failure ends the program with a run-time error.
void OpenRecordFile(RecordFile& file, std::uint32_t recordSize);

// Whole records only; each failure ends the program with a run-time error
// (100 for a read that comes back short).
void ReadRecord(RecordFile& file, void* buffer);
void SeekRecord(RecordFile& file, std::int32_t record);
std::int32_t RecordCount(RecordFile& file);
void CloseRecordFile(RecordFile& file);
bool RecordFileIsOpen(const RecordFile& file);

// Free space of the current drive in bytes, clamped to the signed 32-bit
// range; -1 when it cannot be determined.
std::int32_t DiskFree();

// An environment variable (name upper-cased, value cut to 255; empty when unset).
CountedString GetEnv(const CountedString& name);

// The current directory of drive C: as C:\HOME\USER, no trailing backslash
// except at the root.
CountedString CurrentDirectory();

// Searches for the first entry matching name (DOS wildcards * and ? in the
// last component) under the attribute mask; gives the DOS error code
// (0 found, 2 or 18 not found, 3 path not found).
std::uint16_t FindFirst(const CountedString& name, std::uint8_t attributes);

// Full-path expansion: drive and current directory added, "." and ".."
// resolved, a-z upper-cased, \ as the separator, a trailing backslash kept.
CountedString FullPath(const CountedString& path);

// Resolves a DOS name to the Linux path it stands for, component by
// component without regard to case. Gives the DOS error (0, 2 or 3) and,
// on success, the Linux path.
std::uint16_t ResolveDosName(std::string_view name, std::string& linuxPath);

// The command line: ParamStr(0) is the program's own full Linux path.
void SetCommandLine(int argc, const char* const* argv);
int ParamCount();
CountedString ParamStr(int index);

}  // namespace platform
