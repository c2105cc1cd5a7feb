#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"

namespace {

class DosSeamGuard {
public:
    explicit DosSeamGuard(platform::DosSeam seam) { platform::SetDosSeamForTest(std::move(seam)); }
    ~DosSeamGuard() { platform::SetDosSeamForTest({}); }
};

TEST(DosEnvironment, LooksUpTheUpperCaseNameAndGivesTheWholeValue) {
    std::string askedFor;
    DosSeamGuard seam({nullptr, [&](const std::string& name) -> std::optional<std::string> {
                           askedFor = name;
                           if (name == "EZY") return std::string(300, 'v');
                           return std::nullopt;
                       }});
    EXPECT_EQ(platform::GetEnv("ezy"), std::string(300, 'v')) << "a cut path names another directory";
    EXPECT_EQ(askedFor, "EZY");
    EXPECT_EQ(platform::GetEnv("Task"), "");
    EXPECT_EQ(askedFor, "TASK");
}

TEST(DosEnvironment, ReadsTheProcessEnvironment) {
    ASSERT_EQ(setenv("TALQUIRE_DOS_EZY", "C:\\BBS", 1), 0);
    ASSERT_EQ(setenv("talquire_dos_lower", "hidden", 1), 0);
    EXPECT_EQ(platform::GetEnv("talquire_dos_ezy"), "C:\\BBS");
    // Only the upper-case spelling is a DOS variable.
    EXPECT_EQ(platform::GetEnv("talquire_dos_lower"), "");
    EXPECT_EQ(platform::GetEnv("TALQUIRE_DOS_UNSET"), "");
    unsetenv("TALQUIRE_DOS_EZY");
    unsetenv("talquire_dos_lower");
}

TEST(DosCommandLine, CountsArgumentsAndNamesTheProgram) {
    const char* argv[] = {"talquire", "-Svic", "-N3"};
    platform::SetCommandLine(3, argv);
    EXPECT_EQ(platform::ParamCount(), 2);
    EXPECT_EQ(platform::ParamStr(1), "-Svic");
    EXPECT_EQ(platform::ParamStr(2), "-N3");
    EXPECT_EQ(platform::ParamStr(3), "");
    EXPECT_EQ(platform::ParamStr(-1), "");
    // Argument 0 is the running program's own full path, whatever argv[0] said.
    const std::string self = platform::ParamStr(0);
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.front(), '/');
    EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe"));

    platform::SetCommandLine(1, argv);
    EXPECT_EQ(platform::ParamCount(), 0);
    EXPECT_EQ(platform::ParamStr(1), "");
}

TEST(DosDiskFree, ClampsToTheSigned32BitRange) {
    struct Case {
        std::int64_t bytes;
        std::int32_t reported;
    };
    const Case cases[] = {
        {0, 0},
        {262'144, 262'144},
        {2'147'483'647, 2'147'483'647},
        {2'147'483'648, 2'147'483'647},
        {4'294'967'296 + 5, 2'147'483'647},        // would wrap to 5 in 32 bits
        {2'199'023'255'552, 2'147'483'647},        // 2 TB
        {-1, -1},
    };
    for (const Case& c : cases) {
        DosSeamGuard seam({[&] { return c.bytes; }, nullptr});
        EXPECT_EQ(platform::DiskFree(), c.reported) << c.bytes;
    }
}

TEST(DosDiskFree, MeasuresTheWorkingDirectorysFileSystem) {
    struct statvfs info {};
    ASSERT_EQ(statvfs(".", &info), 0);
    const long double bytes = static_cast<long double>(info.f_bavail) * info.f_frsize;
    const std::int32_t reported = platform::DiskFree();
    if (bytes > 2'147'483'647.0L) {
        EXPECT_EQ(reported, 2'147'483'647);
    } else {
        EXPECT_EQ(reported, static_cast<std::int32_t>(bytes));
    }
}

}  // namespace
