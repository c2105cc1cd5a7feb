#include <gtest/gtest.h>

#include "format/bbs_record.h"
#include "format/state_table.h"
#include "tool_fixture.h"
#include "tools/dat_check.h"
#include "tools/dat_file.h"
#include "tools/dat_find.h"

namespace {

using tools::CheckFindingKind;
using tools_test::ScratchDir;

format::BbsRecord Entry(std::string_view name, std::string_view software = "", std::string_view location = "") {
    format::BbsRecord record;
    format::SetFieldText(record, format::BbsField::SystemName, name);
    format::SetFieldText(record, format::BbsField::BbsSoftware, software);
    format::SetFieldText(record, format::BbsField::BbsLocation, location);
    return record;
}

TEST(Check, ASoundFileHasNoFindings) {
    const auto report = tools::CheckDatBytes(tools::JoinRecords({Entry("One"), Entry("Two")}));
    EXPECT_EQ(report.records, 2u);
    EXPECT_TRUE(report.Sound());
}

TEST(Check, FindsEveryKindOfFault) {
    std::vector<format::BbsRecord> records{Entry("Fine"), Entry("Bell\x07 and\ttab"), Entry("Long")};
    // A length byte past the capacity, and junk after a short text, which is allowed.
    records[2].bytes[format::LayoutOf(format::BbsField::SystemName).offset] = 200;
    records[0].bytes[format::LayoutOf(format::BbsField::Status).offset + 5] = 0x01;
    const auto report = tools::CheckDatBytes(tools::JoinRecords(records) + std::string(70, '\0'));

    EXPECT_EQ(report.records, 3u);
    ASSERT_EQ(report.findings.size(), 4u);
    EXPECT_EQ(report.findings[0].kind, CheckFindingKind::TrailingBytes);
    EXPECT_EQ(report.findings[0].value, 70u);
    EXPECT_EQ(tools::DescribeFinding(report.findings[1]), "entry 02, SystemName: control byte 7 at character 5 (2 in the field)");
    EXPECT_EQ(tools::DescribeFinding(report.findings[2]), "entry 03, SystemName: length byte 200, the field holds 61");
    // What the clipped length takes in past the text counts too.
    EXPECT_EQ(tools::DescribeFinding(report.findings[3]), "entry 03, SystemName: control byte 0 at character 5 (57 in the field)");
}

TEST(Check, AFileWithoutAWholeRecordIsUnsound) {
    for (std::size_t size : {std::size_t{0}, format::BbsRecordSize - 1}) {
        const auto report = tools::CheckDatBytes(std::string(size, '\0'));
        EXPECT_EQ(report.records, 0u);
        ASSERT_FALSE(report.findings.empty());
        EXPECT_EQ(report.findings[0].kind, CheckFindingKind::NoWholeRecord);
    }
}

TEST_F(ScratchDir, CheckExitsZeroOnlyWhenEveryFileIsSound) {
    const auto good = Put("good.dat", tools::JoinRecords({Entry("One")}));
    const auto bad = Put("bad.dat", tools::JoinRecords({Entry("One")}) + "xyz");

    const auto sound = Tool({"check", good.string()});
    EXPECT_EQ(sound.code, tools::ExitOk);
    EXPECT_EQ(sound.out, good.string() + ": 1 record, sound\n");

    const auto mixed = Tool({"check", good.string(), bad.string()});
    EXPECT_EQ(mixed.code, tools::ExitFaults);
    EXPECT_NE(mixed.out.find(bad.string() + ": 3 bytes after the last record"), std::string::npos) << mixed.out;

    EXPECT_EQ(Tool({"check", good.string(), (dir / "none.dat").string()}).code, tools::ExitFiles);
}

TEST(Find, IgnoresCaseOfAsciiAndAccentedLetters) {
    EXPECT_TRUE(tools::ContainsCaseBlind("The MODEM Shack", "modem"));
    EXPECT_TRUE(tools::ContainsCaseBlind("Caf\x82 Connect", "CAF\x90"));  // café / CAFÉ
    EXPECT_FALSE(tools::ContainsCaseBlind("Cafe", "caf\x82"));
    EXPECT_FALSE(tools::ContainsCaseBlind("Mod", "modem"));
}

TEST_F(ScratchDir, FindSearchesEveryFieldOfEveryStateFile) {
    std::vector<format::BbsRecord> vic;
    for (int i = 1; i <= 11; ++i) vic.push_back(Entry("Vic " + std::to_string(i)));
    vic[10] = Entry("Southern Cross", "Maximus 2.02", "Ballarat");
    Put("vic-bbs.dat", tools::JoinRecords(vic));
    Put("wa-bbs.dat", tools::JoinRecords({Entry("MAXIMUM Overdrive", "RemoteAccess", "Perth")}));
    Put("act-bbs.dat", tools::JoinRecords({Entry("Capital Link", "EzyCom")}));

    const auto result = tools::FindInStateFiles("maxim", dir);
    ASSERT_EQ(result.hits.size(), 2u);
    EXPECT_EQ(result.hits[0].stateCode, "WA");  // menu order
    EXPECT_EQ(result.hits[0].entry, 1u);
    EXPECT_EQ(result.hits[0].field, format::BbsField::SystemName);
    EXPECT_EQ(result.hits[1].stateCode, "VIC");
    EXPECT_EQ(result.hits[1].entry, 11u);
    EXPECT_EQ(result.hits[1].systemName, "Southern Cross");
    EXPECT_EQ(result.hits[1].field, format::BbsField::BbsSoftware);
    EXPECT_EQ(result.missingFiles.size(), 5u);

    const auto run = Tool({"find", "MAXIM", dir.string()});
    EXPECT_EQ(run.code, tools::ExitOk);
    EXPECT_EQ(run.out, "WA  01  MAXIMUM Overdrive  (SystemName: MAXIMUM Overdrive)\n"
                       "VIC 11  Southern Cross  (BbsSoftware: Maximus 2.02)\n");
    EXPECT_EQ(run.err, "talquire-dat: not in " + dir.string() + ": sa-bbs.dat, nt-bbs.dat, tas-bbs.dat, nsw-bbs.dat, "
                       "qld-bbs.dat\n");
    EXPECT_EQ(Tool({"find", "nowhere", dir.string()}).code, tools::ExitFaults);
    EXPECT_EQ(Tool({"find", "x", (dir / "empty").string()}).code, tools::ExitFiles);
}

}  // namespace

namespace {

TEST_F(ScratchDir, FindOpensWhatTheViewerWouldAndReportsTheRestPerFile) {
    Put("WA-BBS.DAT", tools::JoinRecords({Entry("Perth Modem Shack")}));
    Put("Vic-Bbs.Dat", tools::JoinRecords({Entry("Geelong Modem")}));
    Put("vic-BBS.dat", tools::JoinRecords({Entry("Later in byte order: Modem")}));
    Put("qld-bbs.dat", tools::JoinRecords({Entry("Exact spelling: modem")}));
    Put("QLD-BBS.DAT", tools::JoinRecords({Entry("Other spelling: modem")}));
    std::filesystem::create_directory(dir / "sa-bbs.dat");
    ASSERT_EQ(::mkfifo((dir / "nt-bbs.dat").c_str(), 0644), 0);

    const auto run = Tool({"find", "modem", dir.string()});
    EXPECT_EQ(run.code, tools::ExitFiles);
    EXPECT_EQ(run.out, "WA  01  Perth Modem Shack  (SystemName: Perth Modem Shack)\n"
                       "VIC 01  Geelong Modem  (SystemName: Geelong Modem)\n"
                       "QLD 01  Exact spelling: modem  (SystemName: Exact spelling: modem)\n");
    EXPECT_NE(run.err.find("sa-bbs.dat: is a directory"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nt-bbs.dat: is a FIFO"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("not in " + dir.string() + ": tas-bbs.dat, nsw-bbs.dat, act-bbs.dat\n"), std::string::npos)
        << run.err;
}

}  // namespace
