#pragma once
// Searching every field of the eight state files for a piece of text.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "format/bbs_record.h"
#include "format/state_table.h"

namespace tools {

struct FindHit {
    std::string_view stateCode;
    std::size_t entry = 0;   // 1-based, as the viewer counts
    std::string systemName;  // CP437
    app::BbsField field = app::BbsField::Status;
};

struct FindResult {
    std::vector<FindHit> hits;
    std::vector<std::string> missingFiles;  // state files not in the directory
};

// Case-blind, for ASCII and the accented letters of CP437.
bool ContainsCaseBlind(std::string_view haystack, std::string_view needle);

// needle is CP437. Unreadable files throw FileError; missing ones are listed.
FindResult FindInStateFiles(std::string_view needle, const std::filesystem::path& directory);

}  // namespace tools
