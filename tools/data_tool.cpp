#include "tools/data_tool.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "format/state_table.h"
#include "tools/cp437_text.h"
#include "tools/dat_build.h"
#include "tools/dat_check.h"
#include "tools/dat_dump.h"
#include "tools/dat_file.h"
#include "tools/dat_find.h"
#include "tools/nodelist_import.h"

namespace tools {

namespace {

constexpr const char* ExitCodesText =
    "Exit codes:\n"
    "  0  success\n"
    "  1  the data is at fault: invalid CSV or values (build), an unsound file\n"
    "     (check), no match (find), no Australian system (import-nodelist)\n"
    "  2  the command line is wrong, or the search text has a character\n"
    "     code page 437 lacks\n"
    "  3  a file could not be read or written\n";

int Build(const std::string& input, const std::string& output, std::ostream& out, std::ostream& err) {
    const BuildResult result = BuildRecords(ReadWholeFile(input));
    if (!result.errors.empty()) {
        for (const std::string& error : result.errors) err << "talquire-dat: " << input << ": " << error << '\n';
        err << "talquire-dat: " << output << " not written\n";
        return ExitFaults;
    }
    ReplaceFileAtomically(output, JoinRecords(result.records));
    out << output << ": " << result.records.size() << (result.records.size() == 1 ? " entry\n" : " entries\n");
    return ExitOk;
}

int Dump(const std::string& file, DumpFormat format, std::ostream& out, std::ostream& err) {
    const DatContents contents = SplitRecords(ReadWholeFile(file));
    if (contents.trailingBytes)
        err << "talquire-dat: " << file << ": " << contents.trailingBytes
            << " bytes after the last record ignored\n";
    out << DumpRecords(contents.records, format);
    return ExitOk;
}

int Check(const std::vector<std::string>& files, std::ostream& out, std::ostream& err) {
    int code = ExitOk;
    for (const std::string& file : files) {
        std::string bytes;
        try {
            bytes = ReadWholeFile(file);
        } catch (const FileError& e) {
            err << "talquire-dat: " << e.what() << '\n';
            code = ExitFiles;
            continue;
        }
        const CheckReport report = CheckDatBytes(bytes);
        out << file << ": " << report.records << (report.records == 1 ? " record" : " records")
            << (report.Sound() ? ", sound\n" : "\n");
        for (const CheckFinding& finding : report.findings) out << file << ": " << DescribeFinding(finding) << '\n';
        if (!report.Sound() && code == ExitOk) code = ExitFaults;
    }
    return code;
}

int Find(const std::string& text, const std::string& directory, std::ostream& out, std::ostream& err) {
    const Cp437Conversion needle = Utf8ToCp437(text);
    if (!needle.ok) {
        err << "talquire-dat: search text: " << needle.problem << '\n';
        return ExitUsage;
    }
    const FindResult result = FindInStateFiles(needle.text, directory);
    if (result.missingFiles.size() == app::StateTable.size()) {
        err << "talquire-dat: " << directory << ": no state data files (wa-bbs.dat ... act-bbs.dat)\n";
        return ExitFiles;
    }
    for (const std::string& missing : result.missingFiles) err << "talquire-dat: " << missing << ": not found\n";
    for (const FindHit& hit : result.hits) {
        std::string code(hit.stateCode);
        code.resize(4, ' ');
        out << code << EntryNumberText(hit.entry) << "  " << Cp437ToUtf8(hit.systemName, true) << "  ("
            << app::LayoutOf(hit.field).name << ")\n";
    }
    return result.hits.empty() ? ExitFaults : ExitOk;
}

int Import(const std::string& nodelist, const std::string& directory, bool verbose, std::ostream& out,
           std::ostream& err) {
    const ImportSummary summary = ImportNodelist(ReadWholeFile(nodelist));
    if (!std::filesystem::is_directory(directory)) throw FileError(directory + ": not a directory");
    if (summary.imported > 0) {
        for (std::size_t s = 0; s < app::StateTable.size(); ++s) {
            const auto path = std::filesystem::path(directory) / app::StateTable[s].fileName;
            ReplaceFileAtomically(path, JoinRecords(summary.states[s]));
            out << path.string() << ": " << summary.states[s].size()
                << (summary.states[s].size() == 1 ? " entry\n" : " entries\n");
        }
    }
    if (verbose)
        for (const std::string& note : summary.notes) err << "talquire-dat: " << nodelist << ": " << note << '\n';
    err << "talquire-dat: " << nodelist << ": " << summary.systems << " systems, " << summary.imported
        << " imported, " << summary.outsideAustralia << " in zone 3 outside Australia, " << summary.outsideZone3
        << " outside zone 3";
    if (summary.unreadable) err << ", " << summary.unreadable << " unreadable lines";
    err << '\n';
    if (summary.valuesCut)
        err << "talquire-dat: " << summary.valuesCut << (summary.valuesCut == 1 ? " value" : " values")
            << " cut to fit their fields"
            << (verbose ? "\n" : " (--verbose lists them)\n");
    if (summary.severalStates)
        err << "talquire-dat: " << summary.severalStates
            << (summary.severalStates == 1 ? " location names" : " locations name")
            << " more than one state; the system went to the first one named"
            << (verbose ? "\n" : " (--verbose lists them)\n");
    std::size_t empty = 0;
    for (const auto& state : summary.states) empty += state.empty();
    if (summary.imported > 0 && empty)
        err << "talquire-dat: " << empty << (empty == 1 ? " state file is" : " state files are")
            << " empty; the viewer refuses an empty file\n";
    if (summary.imported == 0) {
        err << "talquire-dat: no Australian systems; nothing written\n";
        return ExitFaults;
    }
    return ExitOk;
}

}  // namespace

int RunDataTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App tool{"Builds, shows, checks and searches the state data files of the TALQUIRE BBS viewer\n"
                  "(wa-bbs.dat ... act-bbs.dat: 1265-byte records of 22 fields, code page 437).",
                  "talquire-dat"};
    tool.footer(ExitCodesText);
    tool.set_version_flag("--version", std::string("talquire-dat (TALQUIRE) ") + TALQUIRE_VERSION_TEXT);
    tool.require_subcommand(1);

    std::string buildInput, buildOutput;
    CLI::App* build = tool.add_subcommand(
        "build", "Build a data file from CSV: a header row naming the 22 fields, then one row per entry (UTF-8). "
                 "Nothing is written unless every row is valid; the output is replaced atomically.");
    build->add_option("INPUT", buildInput, "CSV file")->required();
    build->add_option("-o,--output", buildOutput, "data file to write")->required();

    std::string dumpFile;
    const std::map<std::string, DumpFormat> formats{
        {"csv", DumpFormat::Csv}, {"json", DumpFormat::Json}, {"text", DumpFormat::Text}};
    CLI::App* dump = tool.add_subcommand("dump", "Write every entry of a data file to standard output (UTF-8).");
    dump->add_option("FILE", dumpFile, "data file")->required();
    std::string formatName = "csv";
    dump->add_option("-f,--format", formatName, "csv (what build reads back), json, or text")
        ->check(CLI::IsMember({"csv", "json", "text"}))
        ->capture_default_str();

    std::vector<std::string> checkFiles;
    CLI::App* check = tool.add_subcommand(
        "check", "Report each file's record count, bytes after the last whole record, length bytes past their "
                 "field's capacity and control bytes inside fields.");
    check->add_option("FILE", checkFiles, "data files")->required();

    std::string findText, findDirectory = ".";
    CLI::App* find = tool.add_subcommand(
        "find", "Search every field of the eight state files, ignoring case; print state, entry number, "
                "system name and the field that matched.");
    find->add_option("TEXT", findText, "text to look for")->required();
    find->add_option("DIR", findDirectory, "directory of the state files")->capture_default_str();

    std::string nodelist, importDirectory = ".";
    bool verbose = false;
    CLI::App* import = tool.add_subcommand(
        "import-nodelist", "Write the eight state files from a FidoNet nodelist: the zone 3 systems whose location "
                           "names an Australian state or territory. A summary goes to standard error.");
    import->add_option("NODELIST", nodelist, "nodelist file")->required();
    import->add_option("-o,--output", importDirectory, "directory for the state files")->capture_default_str();
    import->add_flag("-v,--verbose", verbose, "list every skipped system and every value cut to fit");

    try {
        tool.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = tool.exit(e, out, err);
        return code == 0 ? ExitOk : ExitUsage;
    }

    try {
        if (*build) return Build(buildInput, buildOutput, out, err);
        if (*dump) return Dump(dumpFile, formats.at(formatName), out, err);
        if (*check) return Check(checkFiles, out, err);
        if (*find) return Find(findText, findDirectory, out, err);
        if (*import) return Import(nodelist, importDirectory, verbose, out, err);
    } catch (const FileError& e) {
        err << "talquire-dat: " << e.what() << '\n';
        return ExitFiles;
    } catch (const std::filesystem::filesystem_error& e) {
        err << "talquire-dat: " << e.what() << '\n';
        return ExitFiles;
    }
    return ExitUsage;
}

}  // namespace tools
