#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/headless.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_directory.h"

using testing_support::DosName;
using testing_support::TempDirectory;
using testing_support::WorkingDirectory;

namespace {

struct ExpansionCase {
    const char* path;
    const char* expected;
};

// With /tmp as the working directory, so that drive C:'s current
// directory is C:\TMP.
const ExpansionCase ExpansionCases[] = {
    {"bbs", "C:\\TMP\\BBS"},
    {"wa-bbs.dat", "C:\\TMP\\WA-BBS.DAT"},
    {"", "C:\\TMP\\"},
    {".", "C:\\TMP"},
    {"..", "C:\\"},
    {"..\\etc\\.", "C:\\ETC"},
    {"c:", "C:\\TMP\\"},
    {"c:foo\\", "C:\\TMP\\FOO\\"},
    {"c:\\bbs", "C:\\BBS"},
    {"c:\\bbs\\", "C:\\BBS\\"},
    {"c:\\bbs  ", "C:\\BBS  "},
    {"/srv/bbs/", "C:\\SRV\\BBS\\"},
    {"c:/srv\\Bbs/config.ezy", "C:\\SRV\\BBS\\CONFIG.EZY"},
    {"C:\\a\\\\b//c", "C:\\A\\B\\C"},
    {"C:\\..\\..\\x", "C:\\X"},
    {"C:\\a\\b\\..\\..\\..\\", "C:\\"},
    {"\\", "C:\\"},
    {"d:foo", "D:\\FOO"},
    {"D:\\x\\..\\y\\", "D:\\Y\\"},
    {"d:", "D:\\"},
    {"\x82t\xE9", "C:\\TMP\\\x82T\xE9"},  // only a-z change case
};

TEST(DosFullPath, ExpandsAgainstTheCurrentDirectory) {
    platform::HeadlessBackend pc;
    WorkingDirectory here("/tmp");
    if (std::filesystem::current_path() != "/tmp") GTEST_SKIP() << "/tmp is not a plain directory here";
    for (const ExpansionCase& c : ExpansionCases) {
        EXPECT_EQ(platform::FullPath(c.path), c.expected) << "path \"" << c.path << "\"";
    }
}

TEST(DosFullPath, KeepsNamesLongerThanDosAllowed) {
    platform::HeadlessBackend pc;
    const std::string deep = "C:\\" + std::string(120, 'a') + "\\" + std::string(120, 'b') + "\\c";
    const std::string expanded = platform::FullPath(deep);
    EXPECT_EQ(expanded, "C:\\" + std::string(120, 'A') + "\\" + std::string(120, 'B') + "\\C");
}

TEST(DosCurrentDirectory, IsTheWorkingDirectoryInDosForm) {
    platform::HeadlessBackend pc;
    {
        WorkingDirectory root("/");
        EXPECT_EQ(platform::CurrentDirectory(), "C:\\");
    }
    TempDirectory tmp;
    const std::string mixed = tmp.Directory("Home/User");
    WorkingDirectory here(mixed);
    const std::string current = platform::CurrentDirectory();
    EXPECT_EQ(current, DosName(mixed));
    EXPECT_NE(current.back(), '\\');

    // The upper-cased form leads back to the same directory.
    std::string linuxPath;
    ASSERT_EQ(platform::ResolveDosName(current, linuxPath), platform::DosError::Ok);
    EXPECT_TRUE(std::filesystem::equivalent(linuxPath, mixed));
    EXPECT_EQ(platform::FullPath(""), current + "\\");
}

TEST(DosCurrentDirectory, RemovedWorkingDirectoryIsARunTimeError) {
    platform::HeadlessBackend pc;
    TempDirectory tmp;
    const std::string gone = tmp.Directory("gone");
    WorkingDirectory here(gone);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    try {
        platform::CurrentDirectory();
        FAIL() << "no run-time error";
    } catch (const platform::TerminateCalled& end) {
        EXPECT_EQ(end.code, 3);
    }
    EXPECT_NE(pc.Lines().find("Runtime error 003 at 0003:0002."), std::string::npos) << pc.Lines();
}

class DosResolve : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.File("Srv/BBS/constant.ezy", "c");
        tmp.File("Srv/BBS/Config.ezy", "mixed");
        tmp.File("Srv/BBS/CONFIG.EZY", "upper");
        tmp.File("Srv/BBS/config.ezy", "lower");
        tmp.File("Srv/notadir", "f");
        tmp.Directory("Srv/BBS/Data");
    }
    TempDirectory tmp;
};

struct ResolveCase {
    const char* name;       // relative to the fixture; "@" stands for its DOS name
    platform::DosError code;
    const char* linuxPath;  // relative to the fixture when resolved
};

const ResolveCase ResolveCases[] = {
    {"@\\SRV\\BBS\\CONSTANT.EZY", platform::DosError::Ok, "/Srv/BBS/constant.ezy"},
    {"@/srv/bbs/Constant.Ezy", platform::DosError::Ok, "/Srv/BBS/constant.ezy"},
    // The exact spelling wins; otherwise the first match in byte order.
    {"@\\Srv\\BBS\\config.ezy", platform::DosError::Ok, "/Srv/BBS/config.ezy"},
    {"@\\Srv\\BBS\\Config.ezy", platform::DosError::Ok, "/Srv/BBS/Config.ezy"},
    {"@\\Srv\\BBS\\CONFIG.ezy", platform::DosError::Ok, "/Srv/BBS/CONFIG.EZY"},
    {"@\\srv\\bbs\\data\\", platform::DosError::Ok, "/Srv/BBS/Data/"},
    {"@\\SRV\\.\\BBS\\..\\BBS\\CONSTANT.EZY", platform::DosError::Ok, "/Srv/./BBS/../BBS/constant.ezy"},
    {"@\\SRV\\BBS\\MISSING.EZY", platform::DosError::FileNotFound, nullptr},
    {"@\\SRV\\NOSUCH\\CONSTANT.EZY", platform::DosError::PathNotFound, nullptr},
    {"@\\SRV\\NOTADIR\\X", platform::DosError::PathNotFound, nullptr},
    {"@\\SRV\\BBS\\CONSTANT.EZY\\", platform::DosError::PathNotFound, nullptr},
    {"@\\SRV\\NOSUCH\\", platform::DosError::PathNotFound, nullptr},
};

TEST_F(DosResolve, MatchesComponentsWithoutRegardToCase) {
    const std::string root = DosName(tmp.Path());
    for (const ResolveCase& c : ResolveCases) {
        std::string name = c.name;
        name.replace(0, 1, root);
        std::string linuxPath = "unchanged";
        EXPECT_EQ(platform::ResolveDosName(name, linuxPath), c.code) << name;
        if (c.linuxPath != nullptr) {
            EXPECT_EQ(linuxPath, tmp.Path() + c.linuxPath) << name;
        }
    }
}

TEST_F(DosResolve, RelativeNamesStartInTheWorkingDirectory) {
    WorkingDirectory here(tmp.Path() + "/Srv");
    const ResolveCase cases[] = {
        {"bbs\\constant.EZY", platform::DosError::Ok, "BBS/constant.ezy"},
        {"C:BBS\\DATA", platform::DosError::Ok, "BBS/Data"},
        {"..\\SRV\\NOTADIR", platform::DosError::Ok, "../Srv/notadir"},
        {"C:", platform::DosError::Ok, "."},
        {"NOTADIR\\", platform::DosError::PathNotFound, nullptr},
        {"nothing", platform::DosError::FileNotFound, nullptr},
        {"", platform::DosError::FileNotFound, nullptr},
        {"D:BBS\\CONSTANT.EZY", platform::DosError::PathNotFound, nullptr},
        {"a:\\", platform::DosError::PathNotFound, nullptr},
    };
    for (const ResolveCase& c : cases) {
        std::string linuxPath;
        EXPECT_EQ(platform::ResolveDosName(c.name, linuxPath), c.code) << c.name;
        if (c.linuxPath != nullptr) {
            EXPECT_EQ(linuxPath, c.linuxPath) << c.name;
        }
    }
}

TEST_F(DosResolve, NamesOfTheWorkingDirectoryLeadBackToIt) {
    // Twins differing only in case: the working directory is one of them,
    // and its upper-case DOS name, spelled exactly, is the other.
    tmp.File("Twin/data/CONSTANT.EZY", "here");
    tmp.Directory("Twin/DATA");
    tmp.Directory("twin/DATA");
    tmp.File("twin/data/CONSTANT.EZY", "elsewhere");
    WorkingDirectory here(tmp.Path() + "/Twin/data");
    const std::string current = platform::CurrentDirectory();
    const ResolveCase cases[] = {
        {"\\CONSTANT.EZY", platform::DosError::Ok, "/Twin/data/CONSTANT.EZY"},
        {"\\", platform::DosError::Ok, "/Twin/data/"},
        {"", platform::DosError::Ok, "/Twin/data"},
        // Past the working directory's own path the exact spelling wins again.
        {"\\..\\DATA\\", platform::DosError::Ok, "/Twin/data/../DATA/"},
    };
    for (const ResolveCase& c : cases) {
        const std::string name = current + c.name;
        std::string linuxPath;
        EXPECT_EQ(platform::ResolveDosName(name, linuxPath), c.code) << name;
        EXPECT_EQ(linuxPath, tmp.Path() + c.linuxPath) << name;
    }
    // DOS has one spelling of a name: every spelling of the working
    // directory's is the working directory.
    std::string linuxPath;
    ASSERT_EQ(platform::ResolveDosName(DosName(tmp.Path()) + "\\twin\\data\\", linuxPath), platform::DosError::Ok);
    EXPECT_EQ(linuxPath, tmp.Path() + "/Twin/data/");
}

TEST_F(DosResolve, AbsoluteRootAndNamesBeyondDosLength) {
    std::string linuxPath;
    ASSERT_EQ(platform::ResolveDosName("C:\\", linuxPath), platform::DosError::Ok);
    EXPECT_EQ(linuxPath, "/");

    // Deeper than DOS's 79 characters: still reachable.
    const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e') + "/Wa-Bbs.Dat";
    tmp.File(deep, "x");
    const std::string name = DosName(tmp.Path() + "/" + deep);
    ASSERT_GT(name.size(), 79u);
    ASSERT_EQ(platform::ResolveDosName(name, linuxPath), platform::DosError::Ok);
    EXPECT_EQ(linuxPath, tmp.Path() + "/" + deep);
}

TEST_F(DosResolve, EmbeddedNulNamesNothing) {
    std::string linuxPath;
    const std::string name = DosName(tmp.Path()) + std::string("\\SRV\\BBS\0junk", 13);
    EXPECT_EQ(platform::ResolveDosName(name, linuxPath), platform::DosError::FileNotFound);
}

}  // namespace
