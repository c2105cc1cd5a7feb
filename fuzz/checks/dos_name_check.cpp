// Any DOS name through full-path expansion and through the case-blind walk
// to a Linux file, run in a small tree of its own that holds the awkward
// cases: names that differ only in case, a file where a directory is
// wanted, a dangling link and a link to itself.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/checks/fuzz_checks.h"
#include "fuzz/checks/scratch_directory.h"
#include "platform/dos.h"

namespace fuzzing {

namespace {

const std::string& NameTree() {
    static const std::string path = [] {
        const std::string made = MakeScratchDirectory();
        const std::filesystem::path root = made;
        std::filesystem::create_directories(root / "Data" / "Sub");
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "EMPTY");
        for (const char* file : {"Data/wa-bbs.dat", "Data/WA-BBS.DAT", "Data/Sub/x", "CONFIG.EZY", "notes.txt"})
            std::ofstream(root / file) << "x";
        std::error_code ignored;
        std::filesystem::create_symlink("nowhere", root / "dangling", ignored);
        std::filesystem::create_symlink("loop", root / "loop", ignored);
        return made;
    }();
    return path;
}

// Runs a step with the tree as the working directory and puts the old one back.
class InTree {
public:
    InTree() : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (chdir(NameTree().c_str()) != 0) std::abort();
    }
    ~InTree() {
        if (previous_ >= 0) {
            if (fchdir(previous_) != 0) std::abort();
            close(previous_);
        }
    }
    InTree(const InTree&) = delete;
    InTree& operator=(const InTree&) = delete;

private:
    int previous_;
};

char DriveOf(std::string_view name) {
    const bool letter = name.size() >= 2 && name[1] == ':' &&
                        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
    if (!letter) return 'C';
    return name[0] >= 'a' ? static_cast<char>(name[0] - 'a' + 'A') : name[0];
}

std::string CheckFullPath(std::string_view name) {
    const std::string full = platform::FullPath(std::string(name));
    const std::string start{DriveOf(name), ':', '\\'};
    if (full.compare(0, start.size(), start) != 0) return "FullPath gave \"" + full + "\", not from " + start;
    for (char ch : full)
        if (ch >= 'a' && ch <= 'z') return "FullPath left a lower-case letter in \"" + full + "\"";
    std::size_t begin = start.size();
    while (begin < full.size()) {
        const std::size_t end = std::min(full.find('\\', begin), full.size());
        const std::string_view part = std::string_view(full).substr(begin, end - begin);
        if (part.empty() || part == "." || part == "..")
            return "FullPath left a component \"" + std::string(part) + "\" in \"" + full + "\"";
        if (part.find('/') != std::string_view::npos) return "FullPath left a / in \"" + full + "\"";
        begin = end + 1;
    }
    return {};
}

std::string CheckResolve(std::string_view name) {
    std::string linuxPath;
    const platform::DosError result = platform::ResolveDosName(name, linuxPath);
    if (result != platform::DosError::Ok && result != platform::DosError::FileNotFound &&
        result != platform::DosError::PathNotFound)
        return "ResolveDosName gave " + std::to_string(platform::DosErrorCode(result));
    struct stat info {};
    if (result == platform::DosError::Ok && lstat(linuxPath.c_str(), &info) != 0)
        return "ResolveDosName found \"" + linuxPath + "\", which is not there";
    return {};
}

}  // namespace

std::string CheckDosNameInput(FuzzInput input) {
    const std::string_view name(reinterpret_cast<const char*>(input.data()), input.size());
    const InTree inTree;
    if (std::string broken = CheckFullPath(name); !broken.empty()) return broken;
    return CheckResolve(name);
}

}  // namespace fuzzing
