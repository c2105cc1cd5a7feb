#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_directory.h"

using testing_support::DosName;
using testing_support::TempDirectory;
using testing_support::WorkingDirectory;

namespace {

constexpr std::uint32_t RecordSize = 1265;

std::string Records(int count, int extra = 0) {
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += std::string(RecordSize, static_cast<char>('A' + i));
    return bytes + std::string(static_cast<std::size_t>(extra), 'z');
}

// Runs body in a child process and gives its exit status (or -1).
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

platform::DosError TryOpen(const std::string& name, std::uint8_t mode) {
    platform::FileOpenMode = mode;
    platform::RecordFile file;
    platform::AssignFile(file, name);
    const platform::DosError result = platform::TryOpenRecordFile(file, RecordSize);
    EXPECT_EQ(platform::RecordFileIsOpen(file), result == platform::DosError::Ok) << name;
    if (platform::RecordFileIsOpen(file)) platform::CloseRecordFile(file);
    return result;
}

int RunErrorCode(const std::function<void()>& step) {
    try {
        step();
    } catch (const platform::TerminateCalled& end) {
        return end.code;
    }
    return -1;
}

class DosFiles : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.File("bbs/wa-bbs.dat", Records(2, 70));
        tmp.File("bbs/short.dat", std::string(RecordSize - 1, 'x'));
        tmp.File("bbs/empty.dat");
        readOnly = tmp.File("bbs/locked.dat", Records(1));
        chmod(readOnly.c_str(), 0444);
        tmp.Directory("bbs/nsw-bbs.dat");
        mkfifo((tmp.Path() + "/bbs/qld-bbs.dat").c_str(), 0644);
    }
    void TearDown() override { platform::FileOpenMode = 2; }

    platform::HeadlessBackend pc;
    TempDirectory tmp;
    std::string readOnly;
};

TEST_F(DosFiles, OpenGivesTheDosResult) {
    WorkingDirectory here(tmp.Path() + "/bbs");
    struct Case {
        const char* name;
        std::uint8_t mode;
        platform::DosError result;
    };
    const Case cases[] = {
        {"WA-BBS.DAT", 0x42, platform::DosError::Ok},
        {"wa-bbs.dat", 0x40, platform::DosError::Ok},
        {"sa-bbs.dat", 0x42, platform::DosError::FileNotFound},
        {"nowhere\\sa-bbs.dat", 0x40, platform::DosError::PathNotFound},
        {"D:WA-BBS.DAT", 0x40, platform::DosError::PathNotFound},
        {"nsw-bbs.dat", 0x40, platform::DosError::AccessDenied},  // a directory
        {"nsw-bbs.dat", 0x42, platform::DosError::AccessDenied},
        // Not a file at all: a FIFO would block the open until some writer
        // came along, and a device is not a file of records.
        {"qld-bbs.dat", 0x40, platform::DosError::AccessDenied},
        {"qld-bbs.dat", 0x42, platform::DosError::AccessDenied},
        {"C:\\DEV\\NULL", 0x40, platform::DosError::AccessDenied},
        // No write bit is DOS's read-only attribute, refused even to root.
        {"locked.dat", 0x42, platform::DosError::AccessDenied},
        {"locked.dat", 0x41, platform::DosError::AccessDenied},
        {"locked.dat", 0x40, platform::DosError::Ok},
        {"locked.dat", 2, platform::DosError::AccessDenied},
        {"wa-bbs.dat", 0x43, platform::DosError::InvalidAccess},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TryOpen(c.name, c.mode), c.result) << c.name << " mode " << int(c.mode);
    }
}

TEST_F(DosFiles, RefusalsAsAnUnprivilegedUser) {
    const std::string secret = tmp.File("bbs/secret.dat", Records(1));
    chmod(secret.c_str(), 0600);
    const std::string shared = tmp.File("bbs/shared.dat", Records(1));
    chmod(shared.c_str(), 0644);
    chmod(tmp.Path().c_str(), 0755);
    chmod((tmp.Path() + "/bbs").c_str(), 0755);
    const std::string dir = DosName(tmp.Path() + "/bbs/");

    const int status = InChild([&] {
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 99;
        // Each result in its own bit so the parent sees which one went wrong.
        int wrong = 0;
        if (TryOpen(dir + "SECRET.DAT", 0x40) != platform::DosError::AccessDenied) wrong |= 1;
        if (TryOpen(dir + "SHARED.DAT", 0x40) != platform::DosError::Ok) wrong |= 2;
        if (TryOpen(dir + "SHARED.DAT", 0x42) != platform::DosError::AccessDenied) wrong |= 4;
        if (TryOpen(dir + "LOCKED.DAT", 0x42) != platform::DosError::AccessDenied) wrong |= 8;
        return wrong;
    });
    if (status == 99) GTEST_SKIP() << "cannot become an unprivileged user here";
    EXPECT_EQ(status, 0);
}

TEST_F(DosFiles, FailedOpenIsARunTimeError) {
    platform::FileOpenMode = 0x40;
    platform::RecordFile file;
    platform::AssignFile(file, DosName(tmp.Path()) + "\\BBS\\SA-BBS.DAT");
    EXPECT_EQ(RunErrorCode([&] { platform::OpenRecordFile(file, RecordSize); }), 2);
    EXPECT_NE(pc.Lines().find("Runtime error 002 at 0001:0001."), std::string::npos) << pc.Lines();
    EXPECT_FALSE(platform::RecordFileIsOpen(file));
}

TEST_F(DosFiles, ReadsWholeRecordsByNumber) {
    WorkingDirectory here(tmp.Path() + "/bbs");
    platform::FileOpenMode = 0x42;
    platform::RecordFile file;
    platform::AssignFile(file, "wa-bbs.dat");
    platform::OpenRecordFile(file, RecordSize);
    EXPECT_EQ(platform::RecordCount(file), 2);  // the 70 bytes after them are no record

    std::vector<char> buffer(RecordSize);
    platform::SeekRecord(file, 1);
    platform::ReadRecord(file, buffer.data());
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(RecordSize, 'B'));
    platform::SeekRecord(file, 0);
    platform::ReadRecord(file, buffer.data());
    EXPECT_EQ(buffer.front(), 'A');
    EXPECT_EQ(buffer.back(), 'A');
    platform::ReadRecord(file, buffer.data());  // reads go on from where the last one ended
    EXPECT_EQ(buffer.front(), 'B');
    platform::CloseRecordFile(file);
    EXPECT_FALSE(platform::RecordFileIsOpen(file));

    platform::AssignFile(file, "EMPTY.DAT");
    platform::OpenRecordFile(file, RecordSize);
    EXPECT_EQ(platform::RecordCount(file), 0);
    platform::CloseRecordFile(file);
}

TEST_F(DosFiles, ShortReadsEndWithError100) {
    WorkingDirectory here(tmp.Path() + "/bbs");
    platform::FileOpenMode = 0x40;
    struct Case {
        const char* name;
        std::int32_t record;
    };
    const Case cases[] = {
        {"short.dat", 0},   // one byte less than a record
        {"empty.dat", 0},
        {"wa-bbs.dat", 2},  // the partial record at the end
        {"wa-bbs.dat", 5},  // past the end
        {"wa-bbs.dat", -1},
    };
    for (const Case& c : cases) {
        platform::RecordFile file;
        platform::AssignFile(file, c.name);
        platform::OpenRecordFile(file, RecordSize);
        std::vector<char> buffer(RecordSize);
        EXPECT_EQ(RunErrorCode([&] {
                      platform::SeekRecord(file, c.record);
                      platform::ReadRecord(file, buffer.data());
                  }),
                  100)
            << c.name << " record " << c.record;
        platform::CloseRecordFile(file);
    }
    EXPECT_NE(pc.Lines().find("Runtime error 100 at 0001:0002."), std::string::npos) << pc.Lines();
}

TEST_F(DosFiles, ChangedFileIsOneReplacedOrOfAnotherSize) {
    WorkingDirectory here(tmp.Path() + "/bbs");
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
    };
    const auto replace = [](const std::string& bytes) {
        std::ofstream("wa-bbs.new", std::ios::binary) << bytes;
        ASSERT_EQ(std::rename("wa-bbs.new", "wa-bbs.dat"), 0);
    };
    const Case cases[] = {
        {"left alone", [] {}, false},
        {"rewritten in place, same size", [] { std::ofstream("wa-bbs.dat", std::ios::binary) << Records(2, 70); },
         false},
        {"grown in place", [] { std::ofstream("wa-bbs.dat", std::ios::app) << Records(1); }, true},
        {"truncated in place", [] { ASSERT_EQ(truncate("wa-bbs.dat", RecordSize), 0); }, true},
        {"replaced by rename", [&] { replace(Records(1)); }, true},
        {"replaced by rename, same size", [&] { replace(Records(2, 70)); }, true},
        // Until a file bears the name again, the open one is the file.
        {"removed", [] { ASSERT_EQ(unlink("wa-bbs.dat"), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.File("bbs/wa-bbs.dat", Records(2, 70));
        platform::FileOpenMode = 0x42;
        platform::RecordFile file;
        platform::AssignFile(file, "WA-BBS.DAT");
        platform::OpenRecordFile(file, RecordSize);
        c.change();
        EXPECT_EQ(platform::RecordFileChanged(file), c.changed);
        EXPECT_EQ(platform::RecordFileChanged(file), c.changed) << "asking changes nothing";
        platform::CloseRecordFile(file);
    }
}

TEST_F(DosFiles, ClosedFileRefusesEveryOperation) {
    platform::RecordFile file;
    platform::AssignFile(file, "wa-bbs.dat");
    std::vector<char> buffer(RecordSize);
    EXPECT_EQ(RunErrorCode([&] { platform::ReadRecord(file, buffer.data()); }), 103);
    EXPECT_EQ(RunErrorCode([&] { platform::SeekRecord(file, 0); }), 103);
    EXPECT_EQ(RunErrorCode([&] { platform::RecordCount(file); }), 103);
    EXPECT_EQ(RunErrorCode([&] { platform::CloseRecordFile(file); }), 103);
    EXPECT_NE(pc.Lines().find("Runtime error 103 at 0001:0005."), std::string::npos) << pc.Lines();
}

// How the other process locks: a record lock (fcntl, per process or per
// open file description) or a whole-file flock().
enum class LockKind { Process, OpenFile, Flock };

// Another process holding a lock on the file until it is told to let go.
class LockHolder {
public:
    LockHolder(const std::string& path, short type, off_t start, off_t length, LockKind kind) {
        int ready[2];
        int release[2];
        if (pipe(ready) != 0 || pipe(release) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            close(release[1]);
            const int handle = open(path.c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = type;
            lock.l_whence = SEEK_SET;
            lock.l_start = start;
            lock.l_len = length;
            bool locked = false;
            if (handle >= 0 && kind == LockKind::Flock)
                locked = flock(handle, (type == F_WRLCK ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
            else if (handle >= 0)
                locked = fcntl(handle, kind == LockKind::OpenFile ? F_OFD_SETLK : F_SETLK, &lock) == 0;
            const char answer = locked ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1) _exit(1);
            char ignored;
            while (read(release[0], &ignored, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        release_ = release[1];
        char answer = 'n';
        locked_ = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~LockHolder() { Release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Locked() const { return locked_; }
    void Release() {
        if (release_ >= 0) close(release_);
        release_ = -1;
        if (child_ > 0) waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool locked_ = false;
};

TEST_F(DosFiles, WholeFileWriteLockOfAnotherProcessRefusesTheOpen) {
    const std::string path = tmp.Path() + "/bbs/wa-bbs.dat";
    const std::string name = DosName(path);
    const off_t size = static_cast<off_t>(Records(2, 70).size());
    struct Case {
        const char* what;
        short type;
        off_t start;
        off_t length;
        LockKind kind;
        platform::DosError result;
    };
    const Case cases[] = {
        {"write lock to the end of any length", F_WRLCK, 0, 0, LockKind::Process, platform::DosError::AccessDenied},
        {"write lock, open file description", F_WRLCK, 0, 0, LockKind::OpenFile, platform::DosError::AccessDenied},
        {"write lock over the file's size", F_WRLCK, 0, size, LockKind::Process, platform::DosError::AccessDenied},
        {"write lock on one record", F_WRLCK, 0, RecordSize, LockKind::Process, platform::DosError::Ok},
        {"write lock after the start", F_WRLCK, 10, 0, LockKind::Process, platform::DosError::Ok},
        {"read lock on the whole file", F_RDLCK, 0, 0, LockKind::Process, platform::DosError::Ok},
        {"exclusive flock", F_WRLCK, 0, 0, LockKind::Flock, platform::DosError::AccessDenied},
        {"shared flock", F_RDLCK, 0, 0, LockKind::Flock, platform::DosError::Ok},
    };
    for (const Case& c : cases) {
        LockHolder holder(path, c.type, c.start, c.length, c.kind);
        ASSERT_TRUE(holder.Locked()) << c.what;
        EXPECT_EQ(TryOpen(name, 0x40), c.result) << c.what;
        EXPECT_EQ(TryOpen(name, 0x42), c.result) << c.what;
        holder.Release();
        EXPECT_EQ(TryOpen(name, 0x40), platform::DosError::Ok) << c.what << ", released";
    }
}

TEST_F(DosFiles, DenyNoneOpenLeavesTheFileFreeToLock) {
    const std::string path = tmp.Path() + "/bbs/wa-bbs.dat";
    platform::FileOpenMode = 0x42;
    platform::RecordFile file;
    platform::AssignFile(file, DosName(path));
    platform::OpenRecordFile(file, RecordSize);
    const int status = InChild([&] {
        const int handle = open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (handle < 0 || fcntl(handle, F_SETLK, &lock) != 0) return 1;
        // The open looked for another's flock() and kept none of its own.
        return flock(handle, LOCK_EX | LOCK_NB) == 0 ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
    platform::CloseRecordFile(file);
}

}  // namespace
