#include "app/data_file.h"

#include <algorithm>
#include <string_view>

#include "format/bbs_record.h"
#include "app/program_notice.h"
#include "app/viewer_state.h"
#include "platform/dos.h"
#include "platform/terminate.h"
#include "tui/cursor_state.h"
#include "tui/fatal_error.h"
#include "tui/string_helpers.h"

namespace app {

namespace {

constexpr std::string_view NotFoundMessage = "Error: Input File not found ...";
constexpr std::string_view WrongSizeMessage = "Error: Input File is incorrect size ...";

[[noreturn]] void DataFileError(std::string_view message) {
    tui::FatalError(message, ProgramName, ProgramNotice, TALQUIRE_VERSION_TEXT);
    if (platform::RecordFileIsOpen(DataFile)) platform::CloseRecordFile(DataFile);
    tui::ShowCursor();
    platform::Terminate(1);
}

}  // namespace

void OpenDataFile() {
    CurrentRecord = 0;
    platform::AssignFile(DataFile, DataFileName);
    // The open asks for write access (FileOpenMode 0x42), so a read-only
    // file is refused here like a missing one.
    if (platform::TryOpenRecordFile(DataFile, format::BbsRecordSize) != platform::DosError::Ok)
        DataFileError(NotFoundMessage);
    const std::int32_t records = platform::RecordCount(DataFile);
    if (records <= 0) DataFileError(WrongSizeMessage);
    LastRecord = static_cast<std::int16_t>(std::min(records, format::MaxEntries) - 1);
    RecordCountText = tui::NumberText(static_cast<std::uint16_t>(LastRecord + 1));
}

void ReadEntry(std::int16_t index) {
    platform::SeekRecord(DataFile, static_cast<std::int32_t>(index));
    platform::ReadRecord(DataFile, CurrentEntry.bytes.data());
}

void CloseDataFile() { platform::CloseRecordFile(DataFile); }

bool ReopenChangedDataFile() {
    if (!platform::RecordFileChanged(DataFile)) return true;
    // A list being rewritten in place (cp truncates, then writes) holds no
    // whole record for a moment, and a writer may hold it locked while it
    // writes; neither must end every caller's session. The open file stays
    // as it is, so the next look sees the change again.
    platform::RecordFile changed;
    platform::AssignFile(changed, DataFileName);
    if (platform::TryOpenRecordFile(changed, format::BbsRecordSize) != platform::DosError::Ok) return false;
    const std::int32_t records = platform::RecordCount(changed);
    platform::CloseRecordFile(changed);
    if (records <= 0) return false;
    const std::int16_t shown = CurrentRecord;
    CloseDataFile();
    OpenDataFile();
    CurrentRecord = std::min(shown, LastRecord);
    return true;
}

}  // namespace app
