#include "platform/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {
namespace {

bool Executable(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool ProgramOnPath(std::string_view name) {
    if (name.empty()) return false;
    if (name.find('/') != std::string_view::npos) return Executable(std::string(name));
    // execvp's own default when PATH is unset.
    const char* path = std::getenv("PATH");
    const std::string_view directories = path ? path : "/bin:/usr/bin";
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = directories.find(':', start);
        std::string directory(directories.substr(start, colon == std::string_view::npos ? std::string_view::npos
                                                                                        : colon - start));
        if (directory.empty()) directory = ".";
        if (Executable(directory + "/" + std::string(name))) return true;
        if (colon == std::string_view::npos) return false;
        start = colon + 1;
    }
}

}  // namespace platform
