#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/dos_wildcard.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_directory.h"

using testing_support::DosName;
using testing_support::TempDirectory;
using testing_support::WorkingDirectory;

namespace {

TEST(DosWildcard, MatchesAsDosSearchesDo) {
    struct Case {
        const char* pattern;
        std::string name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "CONFIG.EZY", true},
        {"*.*", "README", true},
        {"*.*", ".profile", true},
        {"*.EZY", "config.ezy", true},
        {"*.EZY", "old.config.ezy", true},
        {"*.EZY", "CONFIG.EZX", false},
        {"*.EZY", "EZY", false},
        {"CONFIG.?", "CONFIG.1", true},
        {"CONFIG.?", "CONFIG.12", false},
        {"CONFIG.?", "CONFIG", true},
        {"CONFIG.???", "config.3", true},
        {"C?NFIG.EZY", "CONFIG.EZY", true},
        {"CONFIG??.EZY", "CONFIG.EZY", true},  // trailing ? match nothing before the dot
        {"CONF?G", "CONF.G", false},           // but never the dot itself
        {"CONFIG.", "CONFIG", true},
        {"CONFIG.", "CONFIG.EZY", false},
        {"WA-*", "wa-bbs.dat", true},
        {"*BBS*", "nsw-bbs.dat", true},
        {"*BBS", "nsw-bbs.dat", false},
        {"?", "", true},
        {"?", "ab", false},
        {"*", "", true},
        {"A*A*A*A*A*A*A*A*B", std::string(200, 'a'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MatchesDosWildcard(c.pattern, c.name), c.matches)
            << "\"" << c.pattern << "\" against \"" << c.name << "\"";
    }
}

TEST(DosFindFirst, LeavesTheDosErrorOfTheSearch) {
    TempDirectory tmp;
    tmp.File("Bbs/Config.Ezy", "c");
    tmp.File("Bbs/CONFIG.3", "3");
    tmp.Directory("Bbs/Data");
    tmp.Directory("Bbs/Empty");
    const std::string root = DosName(tmp.Path());
    struct Case {
        std::string name;
        std::uint8_t attributes;
        platform::DosError error;
    };
    const Case cases[] = {
        {root + "\\BBS\\CONFIG.EZY", 63, platform::DosError::Ok},
        {root + "/bbs/config.ezy", 0, platform::DosError::Ok},
        {root + "\\BBS\\CONFIG.*", 0, platform::DosError::Ok},
        {root + "\\BBS\\CONFIG.?", 0, platform::DosError::Ok},
        {root + "\\BBS\\CONFIG.1", 63, platform::DosError::FileNotFound},
        {root + "\\BBS\\*.XYZ", 63, platform::DosError::NoMoreFiles},
        // Directories count only with the directory bit.
        {root + "\\BBS\\DATA", 63, platform::DosError::Ok},
        {root + "\\BBS\\DATA", 0x10, platform::DosError::Ok},
        {root + "\\BBS\\DATA", 0x27, platform::DosError::FileNotFound},
        {root + "\\BBS\\DAT*", 0x27, platform::DosError::NoMoreFiles},
        {root + "\\BBS\\DAT*", 63, platform::DosError::Ok},
        {root + "\\BBS\\EMPTY\\*.*", 63, platform::DosError::NoMoreFiles},
        {root + "\\BBS\\NOSUCH\\CONFIG.EZY", 63, platform::DosError::PathNotFound},
        {root + "\\BBS\\NOSUCH\\*.*", 63, platform::DosError::PathNotFound},
        {root + "\\BBS\\CONFIG.EZY\\*.*", 63, platform::DosError::PathNotFound},
        {root + "\\BBS\\", 63, platform::DosError::PathNotFound},
        {"D:\\BBS\\*.*", 63, platform::DosError::PathNotFound},
        {"D:CONFIG.EZY", 63, platform::DosError::PathNotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::FindFirst(c.name, c.attributes), c.error)
            << c.name << " mask " << int(c.attributes);
    }
}

TEST(DosFindFirst, RelativeNamesSearchTheWorkingDirectory) {
    TempDirectory tmp;
    tmp.File("config.ezy", "c");
    tmp.File(std::string(90, 'n') + "/CONSTANT.EZY", "k");
    WorkingDirectory here(tmp.Path());
    EXPECT_EQ(platform::FindFirst("CONFIG.EZY", 63), platform::DosError::Ok);
    EXPECT_EQ(platform::FindFirst("C:*.EZY", 63), platform::DosError::Ok);
    EXPECT_EQ(platform::FindFirst("*.DAT", 63), platform::DosError::NoMoreFiles);
    EXPECT_EQ(platform::FindFirst("CONSTANT.EZY", 63), platform::DosError::FileNotFound);
    // Past DOS's 79 characters the name still counts to its end.
    const std::string deep = DosName(tmp.Path() + "/" + std::string(90, 'n')) + "\\CONSTANT.EZY";
    EXPECT_EQ(platform::FindFirst(deep, 63), platform::DosError::Ok);
    EXPECT_EQ(platform::FindFirst(deep.substr(0, 79), 63), platform::DosError::FileNotFound);
}

}  // namespace
