#pragma once
// Writing records out as UTF-8 text: CSV that the build reads back, JSON,
// or one readable block per entry.

#include <string>
#include <vector>

#include "format/bbs_record.h"

namespace tools {

enum class DumpFormat { Csv, Json, Text };

std::string DumpRecords(const std::vector<app::BbsRecord>& records, DumpFormat format);

}  // namespace tools
