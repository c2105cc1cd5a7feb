#pragma once
// The state data files on disk: reading them whole, splitting them into
// records, and replacing one without ever leaving a half-written file.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "format/bbs_record.h"

namespace tools {

// A file that could not be read or written; the message names it.
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DatContents {
    std::vector<app::BbsRecord> records;
    std::size_t trailingBytes = 0;  // after the last whole record
};

DatContents SplitRecords(std::string_view bytes);
std::string JoinRecords(const std::vector<app::BbsRecord>& records);

std::string ReadWholeFile(const std::filesystem::path& path);

// Writes the bytes to a temporary file beside path, flushes it to disk and
// renames it over path. On any failure the temporary file is removed and
// path is as it was.
void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The entry number as the viewer's counter shows it: two digits at least.
std::string EntryNumberText(std::size_t entry);

}  // namespace tools
