#pragma once
// The one temporary directory of the C++ tests: a real directory under the
// system's temporary directory, removed with everything in it afterwards;
// and a guard that makes a directory the working directory for the length
// of a scope.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace testing_support {

class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "talquire-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make a directory like " + pattern);
        // The tests compare paths the program resolves, which never go
        // through a symbolic link such as a TMPDIR's.
        path_ = std::filesystem::canonical(pattern).string();
    }
    ~TempDirectory() {
        std::error_code ignored;
        // Make everything writable again first: tests take permissions away.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& Path() const { return path_; }

    // Creates relative (with its directories) holding bytes; gives the full path.
    std::string File(const std::string& relative, const std::string& bytes = "") const {
        const std::filesystem::path full = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << bytes;
        return full.string();
    }
    std::string Directory(const std::string& relative) const {
        const std::filesystem::path full = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(full);
        return full.string();
    }

private:
    std::string path_;
};

class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

// A Linux path written as a DOS name on drive C:, in upper case.
inline std::string DosName(const std::string& linuxPath) {
    std::string dos = "C:";
    for (char ch : linuxPath) {
        dos += ch == '/' ? '\\' : (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    return dos;
}

}  // namespace testing_support
