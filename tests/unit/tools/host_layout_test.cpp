#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tool_fixture.h"

namespace {

using tools_test::ScratchDir;

TEST_F(ScratchDir, InitHostLaysOutBothFilesOfOneRecordEach) {
    const auto host = dir / "var" / "host";  // parents made as needed
    const auto run = Tool({"init-host", host.string()});
    EXPECT_EQ(run.code, tools::ExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, (host / "CONFIG.EZY").string() + ": 6144 bytes\n" + (host / "CONSTANT.EZY").string() + ": 1609 bytes\n");
    EXPECT_EQ(Slurp(host / "CONFIG.EZY"), std::string(6144, '\0'));
    EXPECT_EQ(Slurp(host / "CONSTANT.EZY"), std::string(1609, '\0'));
    struct stat st {};
    ASSERT_EQ(stat((host / "CONSTANT.EZY").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IROTH) << "a service's own user must be able to read it";
}

TEST_F(ScratchDir, InitHostReplacesNothingAndWritesNothingBesideAFileAlreadyThere) {
    // The viewer finds config.ezy as CONFIG.EZY, so either spelling is the host's own file.
    for (const char* present : {"CONFIG.EZY", "config.ezy", "Constant.Ezy"}) {
        std::filesystem::remove_all(dir / "h");
        std::filesystem::create_directory(dir / "h");
        Put(std::string("h/") + present, "the sysop's own");
        const auto run = Tool({"init-host", (dir / "h").string()});
        EXPECT_EQ(run.code, tools::ExitFaults) << present;
        EXPECT_NE(run.err.find(std::string(present) + ": already there; not replaced"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("init-host: nothing written"), std::string::npos) << run.err;
        EXPECT_EQ(Slurp(dir / "h" / present), "the sysop's own");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "h"), {}), 1) << present;
    }
}

TEST_F(ScratchDir, InitHostOnAFileIsAFileError) {
    Put("plain", "x");
    const auto run = Tool({"init-host", (dir / "plain").string()});
    EXPECT_EQ(run.code, tools::ExitFiles);
    EXPECT_NE(run.err.find("plain: not a directory"), std::string::npos) << run.err;
    EXPECT_EQ(Slurp(dir / "plain"), "x");
}

TEST_F(ScratchDir, InitHostInAnUnwritableDirectoryIsAFileErrorAndLeavesNothing) {
    // Root writes into a read-only directory, so root runs the tool as nobody.
    const bool root = ::geteuid() == 0;
    namespace fs = std::filesystem;
    fs::create_directory(dir / "ro");
    if (root) fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir / "ro", root ? fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec
                                     : fs::perms::owner_read | fs::perms::owner_exec);
    const auto run = root ? ToolAsNobody({"init-host", (dir / "ro").string()}) : Tool({"init-host", (dir / "ro").string()});
    fs::permissions(dir / "ro", fs::perms::owner_all);
    EXPECT_EQ(run.code, tools::ExitFiles);
    EXPECT_NE(run.err.find("CONFIG.EZY: Permission denied"), std::string::npos) << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "ro"));
}

}  // namespace
