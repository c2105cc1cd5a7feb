#pragma once
// The eight state files of a directory, read as the viewer finds them: the
// exact name first, else the same name in any case ("WA-BBS.DAT"). A file
// that is there but cannot be read is a problem of its own; the others are
// read all the same.

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "format/state_table.h"
#include "tools/dialdir_import.h"

namespace tools {

struct StateDirectory {
    StateLists states;                                    // the records of each file read
    std::array<std::filesystem::path, format::StateCount> paths;  // where each is, or would be written
    std::array<std::string, format::StateCount> bytes;       // each file as read, to see later changes
    std::array<bool, format::StateCount> present{};             // found and read
    std::array<std::string, format::StateCount> problems;  // why a file found was not read, for messages
    std::vector<std::string> missing;  // file names not found
};

// A directory that cannot be listed throws FileError.
StateDirectory ReadStateDirectory(const std::filesystem::path& directory);

// "wa-bbs.dat, sa-bbs.dat not found" for the missing files; empty when none are.
std::string MissingFilesLine(const StateDirectory& directory);

// Index into format::StateTable of a state code in any case ("qld"); -1 for none.
int StateIndexOfCode(std::string_view code);

}  // namespace tools
