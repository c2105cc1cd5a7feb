#pragma once
// A stand-in for the host BBS package's installation, for a machine that
// serves the directory without that package: the viewer checks at start that
// the package's configuration file and constants file are there with one
// record each, and reads nothing of what is in them. The stand-in is those
// two files, each one record of zero bytes.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

struct HostFile {
    const char* name;
    std::size_t size;  // one record, the least the viewer takes
};
inline constexpr HostFile HostFiles[] = {{"CONFIG.EZY", 6144}, {"CONSTANT.EZY", 1609}};

// The host files already in directory under any case of their names (the
// viewer matches names as DOS does, without regard to case).
std::vector<std::filesystem::path> ExistingHostFiles(const std::filesystem::path& directory);

// Creates directory (and its parents) when missing, then the host files,
// none of which may exist yet: a file that appears meanwhile is not
// replaced. A file that cannot be written throws FileError, and what was
// created is removed again.
std::vector<std::filesystem::path> LayOutHostFiles(const std::filesystem::path& directory);

}  // namespace tools
