#include "app/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "format/bbs_record.h"
#include "app/viewer_state.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/video_bios.h"
#include "tui/cursor_state.h"
#include "viewer_fixture.h"

namespace app {
namespace {

using format::BbsField;
using testing::ScreenHolds;
using testing::WriteFile;

class DataFileTest : public testing::ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        platform::FileOpenMode = 0x42;
        DataFileName = "nsw-bbs.dat";
    }

    // OpenDataFile up to its end: the exit code when it ended the program.
    int OpenEndsWith() {
        try {
            OpenDataFile();
        } catch (const platform::TerminateCalled& called) {
            return called.code;
        }
        return -1;
    }
};

constexpr const char* NotFound = "Error: Input File not found ...";
constexpr const char* WrongSize = "Error: Input File is incorrect size ...";

// The layout written out by hand, independently of the record's own table:
// offset of each length byte and the field's capacity, in file order.
struct RawField {
    BbsField field;
    std::size_t offset;
    std::size_t capacity;
};
constexpr RawField FileLayout[] = {
    {BbsField::Status, 0, 61},         {BbsField::SystemName, 62, 61},      {BbsField::SysOpName, 124, 45},
    {BbsField::MultiLine, 170, 3},     {BbsField::Established, 174, 36},    {BbsField::PhoneNumbers, 211, 61},
    {BbsField::BaudRates, 273, 61},    {BbsField::BbsHours, 335, 61},       {BbsField::BbsLocation, 397, 61},
    {BbsField::AccessTypes, 459, 61},  {BbsField::ComputerSystem, 521, 61}, {BbsField::BbsSoftware, 583, 61},
    {BbsField::Emulation, 645, 61},    {BbsField::OperatingSystem, 707, 61}, {BbsField::NetworkAddress, 769, 61},
    {BbsField::Internet, 831, 61},     {BbsField::EMail, 893, 61},          {BbsField::Information1, 955, 61},
    {BbsField::Information2, 1017, 61}, {BbsField::Information3, 1079, 61}, {BbsField::Information4, 1141, 61},
    {BbsField::Information5, 1203, 61},
};

// Field i of record r holds "r:i" then filler that is not text.
std::string HandMadeRecord(int record) {
    std::string bytes(format::BbsRecordSize, '\xEE');
    for (std::size_t i = 0; i < std::size(FileLayout); ++i) {
        const std::string text = std::to_string(record) + ":" + std::to_string(i);
        bytes[FileLayout[i].offset] = static_cast<char>(text.size());
        bytes.replace(FileLayout[i].offset + 1, text.size(), text);
    }
    return bytes;
}

TEST_F(DataFileTest, ReadsEveryFieldOfTheRecordAsked) {
    WriteFile("nsw-bbs.dat", HandMadeRecord(0) + HandMadeRecord(1) + HandMadeRecord(2));
    OpenDataFile();
    EXPECT_EQ(LastRecord, 2);
    EXPECT_EQ(RecordCountText, "03");
    EXPECT_EQ(CurrentRecord, 0);
    for (int record : {2, 0, 1}) {
        ReadEntry(static_cast<std::int16_t>(record));
        for (std::size_t i = 0; i < std::size(FileLayout); ++i)
            EXPECT_EQ(format::FieldText(CurrentEntry, FileLayout[i].field), std::to_string(record) + ":" + std::to_string(i))
                << "record " << record << " field " << i;
    }
}

TEST_F(DataFileTest, EntryCountIsWholeRecordsOnly) {
    struct SizeCase {
        std::size_t bytes;
        int lastRecord;  // -1: the size error
        const char* countText;
    };
    const SizeCase cases[] = {
        {0, -1, ""},
        {1264, -1, ""},
        {1265, 0, "01"},
        {2 * 1265 + 70, 1, "02"},
        {123 * 1265, 122, "123"},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE("file of " + std::to_string(c.bytes) + " bytes");
        platform::HeadlessBackend pc;
        std::string bytes;
        while (bytes.size() < c.bytes) bytes += HandMadeRecord(static_cast<int>(bytes.size() / format::BbsRecordSize));
        WriteFile("nsw-bbs.dat", bytes.substr(0, c.bytes));
        if (c.lastRecord < 0) {
            tui::HideCursor();
            EXPECT_EQ(OpenEndsWith(), 1);
            EXPECT_TRUE(ScreenHolds(WrongSize));
            EXPECT_FALSE(platform::RecordFileIsOpen(DataFile)) << "closed before the end";
            EXPECT_TRUE(platform::CursorVisible());
        } else {
            OpenDataFile();
            EXPECT_EQ(LastRecord, c.lastRecord);
            EXPECT_EQ(RecordCountText, c.countText);
            ReadEntry(LastRecord);
            EXPECT_EQ(format::FieldText(CurrentEntry, BbsField::Status), std::to_string(c.lastRecord) + ":0");
            CloseDataFile();
        }
    }
}

TEST_F(DataFileTest, UnopenableFileIsReportedAsNotFound) {
    struct OpenCase {
        const char* what;
        void (*prepare)();
    };
    const OpenCase cases[] = {
        {"missing", [] {}},
        {"read-only",
         [] {
             WriteFile("nsw-bbs.dat", HandMadeRecord(0));
             ::chmod("nsw-bbs.dat", 0444);
         }},
        {"a directory", [] { std::filesystem::create_directory("nsw-bbs.dat"); }},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.what);
        platform::HeadlessBackend pc;
        std::filesystem::remove_all("nsw-bbs.dat");
        c.prepare();
        tui::HideCursor();
        EXPECT_EQ(OpenEndsWith(), 1);
        EXPECT_TRUE(ScreenHolds(NotFound));
        EXPECT_TRUE(ScreenHolds("TALQUIRE, v5.c.03"));
        EXPECT_TRUE(platform::CursorVisible());
    }
}

TEST_F(DataFileTest, LengthByteBeyondCapacityIsClippedToTheField) {
    std::string bytes = HandMadeRecord(0);
    bytes[170] = '\xFF';  // MultiLine, capacity 3
    bytes.replace(171, 3, "123");
    bytes[62] = 62;  // SystemName, capacity 61
    bytes.replace(63, 61, std::string(61, 'N'));
    WriteFile("nsw-bbs.dat", bytes);
    OpenDataFile();
    ReadEntry(0);
    EXPECT_EQ(format::FieldText(CurrentEntry, BbsField::MultiLine), "123");
    EXPECT_EQ(format::FieldText(CurrentEntry, BbsField::SystemName), std::string(61, 'N'));
}

TEST_F(DataFileTest, FileOfMoreEntriesThanTheIndexCountsShowsTheFirst32767) {
    WriteFile("nsw-bbs.dat", "");
    ASSERT_EQ(::truncate("nsw-bbs.dat", static_cast<off_t>(40000) * format::BbsRecordSize), 0);
    OpenDataFile();
    EXPECT_EQ(LastRecord, 32766);
    EXPECT_EQ(RecordCountText, "32767");
    ReadEntry(LastRecord);
}

TEST_F(DataFileTest, RecordThatVanishedSinceTheOpenIsARunTimeError) {
    WriteFile("nsw-bbs.dat", HandMadeRecord(0) + HandMadeRecord(1));
    OpenDataFile();
    ASSERT_EQ(::truncate("nsw-bbs.dat", format::BbsRecordSize + 10), 0);
    try {
        ReadEntry(1);
        FAIL() << "the short read went unnoticed";
    } catch (const platform::TerminateCalled& called) {
        EXPECT_EQ(called.code, 100);
        EXPECT_TRUE(ScreenHolds("Runtime error 100 at "));
    }
}

}  // namespace
}  // namespace app
