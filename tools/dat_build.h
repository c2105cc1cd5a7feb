#pragma once
// Turning the CSV form of a state's list into records.

#include <string>
#include <string_view>
#include <vector>

#include "format/bbs_record.h"

namespace tools {

struct BuildResult {
    std::vector<app::BbsRecord> records;
    // One line per fault, e.g. "line 5 (entry 4), SystemName: 63 characters,
    // the field holds 61". Records are only complete when this is empty.
    std::vector<std::string> errors;
};

// The first row names the 22 fields by their record names, in any order;
// every further row is one entry. Values are UTF-8 and are stored as CP437.
BuildResult BuildRecords(std::string_view csvText);

}  // namespace tools
