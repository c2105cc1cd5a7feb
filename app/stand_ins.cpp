// Weak stand-ins for services that other rooms are still building, so the
// viewer builds and its tests run meanwhile. Each goes when the real one
// arrives; the real definitions win over these at link time.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/pick_dialog.h"
#include "host/host_check.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/terminate.h"
#include "platform/video_bios.h"
#include "platform/video_memory.h"
#include "tui/cursor_state.h"
#include "tui/fatal_error.h"
#include "tui/pick_list.h"
#include "tui/popup.h"

#define STAND_IN __attribute__((weak))

namespace platform {

STAND_IN std::uint8_t FileOpenMode = 2;

namespace {
std::vector<std::string> standInArgs;
}

STAND_IN void SetCommandLine(int argc, const char* const* argv) {
    standInArgs.assign(argv, argv + argc);
}
STAND_IN int ParamCount() { return standInArgs.empty() ? 0 : static_cast<int>(standInArgs.size()) - 1; }
STAND_IN CountedString ParamStr(int index) {
    if (index < 0 || index >= static_cast<int>(standInArgs.size())) return {};
    return Counted(standInArgs[static_cast<std::size_t>(index)]);
}

STAND_IN void AssignFile(RecordFile& file, const CountedString& name) {
    file.name = name;
    file.handle = -1;
}

STAND_IN std::uint16_t TryOpenRecordFile(RecordFile& file, std::uint32_t recordSize) {
    struct stat info {};
    if (::stat(file.name.c_str(), &info) != 0) return errno == ENOTDIR ? DosPathNotFound : DosFileNotFound;
    const bool writing = (FileOpenMode & 7) != 0;
    if (S_ISDIR(info.st_mode) || (writing && (info.st_mode & 0222) == 0)) return DosAccessDenied;
    const int fd = ::open(file.name.c_str(), writing ? O_RDWR : O_RDONLY);
    if (fd < 0) return DosAccessDenied;
    file.handle = fd;
    file.recordSize = recordSize;
    return DosOk;
}

STAND_IN void OpenRecordFile(RecordFile& file, std::uint32_t recordSize) {
    const std::uint16_t result = TryOpenRecordFile(file, recordSize);
    if (result != DosOk) RunError(result, RunErrorSite::FileOpen);
}

STAND_IN void ReadRecord(RecordFile& file, void* buffer) {
    if (file.handle < 0) RunError(DosFileNotOpen, RunErrorSite::FileRead);
    if (::read(file.handle, buffer, file.recordSize) != static_cast<ssize_t>(file.recordSize))
        RunError(DosDiskReadError, RunErrorSite::FileRead);
}

STAND_IN void SeekRecord(RecordFile& file, std::int32_t record) {
    if (file.handle < 0 || record < 0) RunError(DosFileNotOpen, RunErrorSite::FileSeek);
    ::lseek(file.handle, static_cast<off_t>(record) * file.recordSize, SEEK_SET);
}

STAND_IN std::int32_t RecordCount(RecordFile& file) {
    struct stat info {};
    if (file.handle < 0 || ::fstat(file.handle, &info) != 0) RunError(DosFileNotOpen, RunErrorSite::FileSize);
    return static_cast<std::int32_t>(info.st_size / file.recordSize);
}

STAND_IN void CloseRecordFile(RecordFile& file) {
    if (file.handle < 0) RunError(DosFileNotOpen, RunErrorSite::FileClose);
    ::close(file.handle);
    file.handle = -1;
}

STAND_IN bool RecordFileIsOpen(const RecordFile& file) { return file.handle >= 0; }

}  // namespace platform

namespace tui {

STAND_IN platform::VideoBytes ScreenSaveBuffer{};
STAND_IN void SaveScreen() { platform::CopyVideoOut(ScreenSaveBuffer); }
STAND_IN void RestoreScreen() { platform::CopyVideoIn(ScreenSaveBuffer); }
STAND_IN void DrawPopup(int left, int top, int right, int bottom, int frameFg, int frameBg, int, int, int,
                        std::string_view, std::string_view, bool) {
    platform::SetForeground(frameFg);
    platform::SetBackground(frameBg);
    platform::SetViewport(left, top, right, bottom);
    platform::ClearViewport();
    platform::SetViewport(1, 1, 80, 25);
}
STAND_IN void FillScreen(int count, int character, int fg, int bg) {
    platform::SetForeground(fg);
    platform::SetBackground(bg);
    if (count == 2000) count = 1999;
    for (int i = 0; i < count; ++i) platform::WriteText(static_cast<char>(character));
    platform::PutCell(80, 25, static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(fg + 16 * bg));
}
STAND_IN void WriteCentredTitle(std::string_view text) {
    const int column = platform::CursorColumn(), row = platform::CursorRow();
    platform::MoveCursor((80 - static_cast<int>(text.size() & ~std::size_t{1})) / 2, 1);
    platform::WriteText(text);
    platform::MoveCursor(column, row);
}

namespace {
void SetCursorShape(std::uint8_t start, std::uint8_t end) {
    platform::Registers registers;
    registers.set_ah(0x01);
    registers.set_ch(start);
    registers.set_cl(end);
    platform::Int10(registers);
}
}  // namespace
STAND_IN void InitCursorState() {}
STAND_IN void HideCursor() { SetCursorShape(0x26, 0x07); }
STAND_IN void ShowCursor() { SetCursorShape(0x05, 0x06); }

STAND_IN void FatalError(std::string_view message, std::string_view programName, std::string_view,
                         std::string_view version) {
    platform::CurrentAttribute = 0;
    platform::ClearViewport();
    platform::CurrentAttribute = 7;
    platform::WriteText(" \xFE ");
    platform::WriteText(programName);
    platform::WriteText(", v");
    platform::WriteText(version);
    platform::WriteLineBreak();
    platform::WriteText(" \xFE ");
    platform::WriteText(message);
    platform::WriteLineBreak();
}

STAND_IN void PickListDefaults() {}

}  // namespace tui

namespace host {
STAND_IN void StartHostCheck() { platform::ApplyStartupConsoleSettings(); }
}  // namespace host

namespace app {
STAND_IN void PickBbs() {}
}  // namespace app
