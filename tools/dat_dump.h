#pragma once
// Writing records out as UTF-8 text: CSV that the build reads back, JSON,
// or one readable block per entry.

#include <cstddef>
#include <string>
#include <vector>

#include "format/bbs_record.h"

namespace tools {

enum class DumpFormat { Csv, Json, Text };

// forTerminal: the text goes to a terminal, so CSV shows control bytes as
// their CP437 glyphs instead of copying them (JSON escapes them and text
// shows glyphs either way). Otherwise CSV keeps every byte, for build.
std::string DumpRecords(const std::vector<format::BbsRecord>& records, DumpFormat format, bool forTerminal = false);

// The same in pieces, for one record at a time: what comes before the
// first entry, each entry (1-based, of total, which the text form shows),
// and what follows the last of count entries.
std::string DumpHead(DumpFormat format);
std::string DumpEntry(const format::BbsRecord& record, std::size_t entry, std::size_t total, DumpFormat format,
                      bool forTerminal);
std::string DumpTail(DumpFormat format, std::size_t count);

}  // namespace tools
