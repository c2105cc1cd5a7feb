#include "tools/data_tool.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/state_table.h"
#include "tools/command_line.h"
#include "tools/cp437_text.h"
#include "tools/dat_build.h"
#include "tools/dat_check.h"
#include "tools/dat_dump.h"
#include "tools/dat_file.h"
#include "tools/dat_find.h"
#include "tools/directory_commands.h"
#include "tools/nodelist_import.h"
#include "tools/visible_text.h"

namespace tools {

namespace {

constexpr const char* ExitCodesText =
    "Exit codes:\n"
    "  0  success\n"
    "  1  the data is at fault: invalid CSV or values (build), an unsound file\n"
    "     (check), no match (find), no Australian system (import-nodelist),\n"
    "     an unreadable directory or invalid names (import-dialdir), an address\n"
    "     that did not answer (verify)\n"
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

int RunBuild(const ParsedCommand& command, const ToolContext& context) {
    return Build(command.operands[0], command.Value("output"), context.out, context.err);
}

int RunDump(const ParsedCommand& command, const ToolContext& context) {
    const std::string format = command.Value("format");
    const DumpFormat dumpFormat = format == "json" ? DumpFormat::Json : format == "text" ? DumpFormat::Text : DumpFormat::Csv;
    return Dump(command.operands[0], dumpFormat, context.out, context.err);
}

int RunCheck(const ParsedCommand& command, const ToolContext& context) {
    return Check(command.operands, context.out, context.err);
}

int RunFind(const ParsedCommand& command, const ToolContext& context) {
    return Find(command.operands[0], command.operands[1], context.out, context.err);
}

int RunImportNodelist(const ParsedCommand& command, const ToolContext& context) {
    return Import(command.operands[0], command.Value("output"), command.Flag("verbose"), context.out, context.err);
}

// The subcommands in the order the help lists them, each with its operands and options.
constexpr OperandRow BuildOperands[] = {Operand("INPUT", "the CSV file")};
constexpr OptionRow BuildOptions[] = {RequiredOption('o', "output", "FILE", "the data file to write")};

constexpr std::string_view DumpFormats[] = {"csv", "json", "text"};
constexpr OperandRow DumpOperands[] = {Operand("FILE", "the data file")};
constexpr OptionRow DumpOptions[] = {
    ValueOption('f', "format", "FORMAT", "csv (what build reads back), json or text", "csv", DumpFormats)};

constexpr OperandRow CheckOperands[] = {Operand("FILE", "the data files", OperandCount::OneOrMore)};

constexpr OperandRow FindOperands[] = {
    Operand("TEXT", "the text to look for"),
    Operand("DIR", "the directory of the state files", OperandCount::Optional, ".")};

constexpr OperandRow ImportOperands[] = {Operand("NODELIST", "the nodelist file")};
constexpr OptionRow ImportOptions[] = {
    ValueOption('o', "output", "DIR", "the directory for the state files", "."),
    FlagOption('v', "verbose", "list every skipped system and every value cut to fit")};

constexpr SubcommandRow Subcommands[] = {
    {"build", "build a data file from CSV",
     "Build a data file from CSV: a header row naming the 22 fields, then one row per entry (UTF-8). Nothing is "
     "written unless every row is valid; the output is replaced atomically.",
     BuildOperands, BuildOptions, RunBuild},
    {"dump", "write a data file's entries as CSV, JSON or text",
     "Write every entry of a data file to standard output (UTF-8).", DumpOperands, DumpOptions, RunDump},
    {"check", "report what the viewer would refuse or not show",
     "Report each file's record count, bytes after the last whole record, length bytes past their field's "
     "capacity and control bytes inside fields.",
     CheckOperands, {}, RunCheck},
    {"find", "search the eight state files",
     "Search every field of the eight state files, ignoring case; print state, entry number, system name and "
     "the field that matched.",
     FindOperands, {}, RunFind},
    {"import-nodelist", "the eight state files from a FidoNet nodelist",
     "Write the eight state files from a FidoNet nodelist: the zone 3 systems whose location names an "
     "Australian state or territory. A summary goes to standard error.",
     ImportOperands, ImportOptions, RunImportNodelist},
    ImportDialdirSubcommand,
    ExportSubcommand,
    VerifySubcommand,
};

const std::string VersionText = std::string("talquire-dat (TALQUIRE) ") + TALQUIRE_VERSION_TEXT;

const ProgramRow Program{
    "talquire-dat",
    "Builds, shows, checks and searches the state data files of the TALQUIRE BBS viewer (wa-bbs.dat ... "
    "act-bbs.dat: 1265-byte records of 22 fields, code page 437).",
    VersionText, ExitCodesText, Subcommands};

}  // namespace

void Complain(const ToolContext& context, const std::string& line) { context.err << "talquire-dat: " << line << '\n'; }

int RunDataTool(int argc, const char* const* argv, const ToolContext& context) {
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const CommandLineOutcome outcome = ParseCommandLine(Program, arguments);
    if (outcome.kind == CommandLineOutcome::ShowText) {
        context.out << outcome.text;
        return ExitOk;
    }
    if (outcome.kind == CommandLineOutcome::Error) {
        Complain(context, outcome.text);
        return ExitUsage;
    }
    try {
        return outcome.command.subcommand->run(outcome.command, context);
    } catch (const FileError& e) {
        Complain(context, VisibleText(e.what()));
        return ExitFiles;
    } catch (const std::filesystem::filesystem_error& e) {
        Complain(context, VisibleText(e.what()));
        return ExitFiles;
    }
}

int RunDataTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    return RunDataTool(argc, argv, ToolContext{out, err});
}

}  // namespace tools
