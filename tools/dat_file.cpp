#include "tools/dat_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tools {

DatContents SplitRecords(std::string_view bytes) {
    DatContents contents;
    const std::size_t count = bytes.size() / app::BbsRecordSize;
    contents.records.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * app::BbsRecordSize), app::BbsRecordSize,
                    contents.records[i].bytes.begin());
    contents.trailingBytes = bytes.size() % app::BbsRecordSize;
    return contents;
}

std::string JoinRecords(const std::vector<app::BbsRecord>& records) {
    std::string bytes;
    bytes.reserve(records.size() * app::BbsRecordSize);
    for (const app::BbsRecord& record : records) bytes.append(record.bytes.begin(), record.bytes.end());
    return bytes;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw FileError(path.string() + ": is a directory");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path.string() + ": " + std::strerror(errno));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) throw FileError(path.string() + ": read failed");
    return std::move(bytes).str();
}

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* what, int error) {
    throw FileError(path.string() + ": " + what + ": " + std::strerror(error));
}

// The mode a newly created file would get, or the existing file's.
mode_t ModeFor(const std::filesystem::path& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path directory = path.parent_path().empty() ? "." : path.parent_path();
    std::string hidden = ".";
    hidden += path.filename().string();
    hidden += ".XXXXXX";
    std::string temp = (directory / hidden).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) Fail(path, "cannot create a temporary file beside it", errno);

    auto abandon = [&](const char* what) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        Fail(path, what, error);
    };
    if (::fchmod(fd, ModeFor(path)) != 0) abandon("cannot set the file mode");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("write failed");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) abandon("flush to disk failed");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail(path, "close failed", error);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        Fail(path, "cannot replace it", error);
    }
    // The rename itself reaches the disk only with the directory.
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

std::string EntryNumberText(std::size_t entry) {
    std::string text = std::to_string(entry);
    if (text.size() < 2) text.insert(text.begin(), '0');
    return text;
}

}  // namespace tools
