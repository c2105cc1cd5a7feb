#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "format/bbs_record.h"
#include "tool_fixture.h"

namespace {

using tools_test::ScratchDir;

int ExitCodeOf(const std::string& arguments) {
    const std::string command = std::string(TALQUIRE_DAT_BINARY) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ScratchDir, TheBinaryReportsThroughItsExitCode) {
    EXPECT_EQ(ExitCodeOf("--help"), 0);
    EXPECT_EQ(ExitCodeOf("--version"), 0);
    EXPECT_EQ(ExitCodeOf(""), 2);
    EXPECT_EQ(ExitCodeOf("dump"), 2);
    EXPECT_EQ(ExitCodeOf("dump x.dat --format xml"), 2);
    const auto truncated = Put("short.dat", std::string(format::BbsRecordSize - 1, '\0'));
    EXPECT_EQ(ExitCodeOf("check " + truncated.string()), 1);
    EXPECT_EQ(ExitCodeOf("dump " + (dir / "missing.dat").string()), 3);
}

}  // namespace
