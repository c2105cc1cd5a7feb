#include "tools/state_dir.h"

#include <algorithm>

#include "tools/dat_file.h"
#include "tools/dat_find.h"
#include "tools/visible_text.h"

namespace tools {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

StateDirectory ReadStateDirectory(const std::filesystem::path& directory) {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec))
        throw FileError(VisibleText(directory.string()) + ": not a directory");
    StateDirectory result;
    for (std::size_t s = 0; s < format::StateTable.size(); ++s) {
        const std::string_view wanted = format::StateTable[s].fileName;
        const std::filesystem::path found = ViewerFileName(directory, wanted);
        result.paths[s] = found.empty() ? directory / wanted : found;
        if (found.empty()) {
            result.missing.emplace_back(wanted);
            continue;
        }
        try {
            result.bytes[s] = ReadWholeFile(result.paths[s]);
        } catch (const FileError& e) {
            result.problems[s] = e.what();
            continue;
        }
        result.states[s] = SplitRecords(result.bytes[s]).records;
        result.present[s] = true;
    }
    return result;
}

std::string MissingFilesLine(const StateDirectory& directory) {
    if (directory.missing.empty()) return {};
    std::string line;
    for (const std::string& name : directory.missing) line += (line.empty() ? "" : ", ") + name;
    return line + " not found";
}

int StateIndexOfCode(std::string_view code) {
    for (std::size_t s = 0; s < format::StateTable.size(); ++s)
        if (SameIgnoringCase(format::StateTable[s].stateCode, code)) return static_cast<int>(s);
    return -1;
}

}  // namespace tools
