#pragma once
// Searching every field of the eight state files for a piece of text.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/bbs_record.h"
#include "app/state_table.h"
#include "platform/cp437_case.h"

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

// Case-blind, for ASCII and the accented letters of CP437; the viewer's
// find shares it.
using platform::ContainsCaseBlind;

// needle is CP437. Unreadable files throw FileError; missing ones are listed.
FindResult FindInStateFiles(std::string_view needle, const std::filesystem::path& directory);

}  // namespace tools
