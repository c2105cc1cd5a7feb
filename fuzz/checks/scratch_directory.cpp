#include "fuzz/checks/scratch_directory.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzzing {

namespace {

std::vector<std::string>& MadeDirectories() {
    static std::vector<std::string> made;
    return made;
}

}  // namespace

std::string MakeScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "talquire-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // Registered after the list exists, so it runs before the list is gone.
    static const bool removed = [] {
        MadeDirectories();
        std::atexit([] {
            std::error_code ignored;
            for (const std::string& path : MadeDirectories()) std::filesystem::remove_all(path, ignored);
        });
        return true;
    }();
    (void)removed;
    MadeDirectories().push_back(pattern);
    return pattern;
}

}  // namespace fuzzing
