#include "tools/dat_check.h"

#include <algorithm>

#include "format/data_file_limits.h"
#include "tools/dat_file.h"

namespace tools {

bool IsWarning(CheckFindingKind kind) {
    return kind == CheckFindingKind::PastPickList || kind == CheckFindingKind::PastViewer;
}

bool CheckReport::Sound() const {
    return std::all_of(findings.begin(), findings.end(), [](const CheckFinding& f) { return IsWarning(f.kind); });
}

void CheckRecord(const format::BbsRecord& record, std::size_t entry, std::vector<CheckFinding>& findings) {
    for (const format::BbsFieldLayout& layout : format::BbsRecordLayout) {
        const std::uint8_t length = format::FieldLengthByte(record, layout.field);
        if (length > layout.capacity) findings.push_back({CheckFindingKind::LengthTooLarge, entry, layout.field, length, 0});
        const std::string text = format::FieldText(record, layout.field);
        CheckFinding control{CheckFindingKind::ControlByte, entry, layout.field};
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte >= 0x20) continue;
            if (control.count++ == 0) {
                control.value = byte;
                control.position = i + 1;
            }
        }
        if (control.count) findings.push_back(control);
    }
}

std::vector<CheckFinding> CheckWholeFile(std::size_t records, std::size_t trailingBytes) {
    std::vector<CheckFinding> findings;
    if (records == 0) findings.push_back({CheckFindingKind::NoWholeRecord});
    if (trailingBytes) {
        CheckFinding trailing{CheckFindingKind::TrailingBytes};
        trailing.value = trailingBytes;
        findings.push_back(trailing);
    }
    if (records > static_cast<std::size_t>(format::MaxEntries)) {
        CheckFinding past{CheckFindingKind::PastViewer};
        past.value = records;
        findings.push_back(past);
    }
    if (records > static_cast<std::size_t>(format::PickNameCount)) {
        CheckFinding past{CheckFindingKind::PastPickList};
        past.value = records;
        findings.push_back(past);
    }
    return findings;
}

CheckReport CheckDatBytes(std::string_view bytes) {
    CheckReport report;
    const DatContents contents = SplitRecords(bytes);
    report.records = contents.records.size();
    report.findings = CheckWholeFile(report.records, contents.trailingBytes);
    for (std::size_t r = 0; r < contents.records.size(); ++r) CheckRecord(contents.records[r], r + 1, report.findings);
    return report;
}

std::string DescribeFinding(const CheckFinding& finding) {
    const format::BbsFieldLayout& layout = format::LayoutOf(finding.field);
    const std::string where = "entry " + EntryNumberText(finding.entry) + ", " + std::string(layout.name) + ": ";
    switch (finding.kind) {
    case CheckFindingKind::NoWholeRecord:
        return "holds no whole record of " + std::to_string(format::BbsRecordSize) + " bytes";
    case CheckFindingKind::TrailingBytes:
        return std::to_string(finding.value) + " bytes after the last record do not make a whole one";
    case CheckFindingKind::LengthTooLarge:
        return where + "length byte " + std::to_string(finding.value) + ", the field holds " +
               std::to_string(layout.capacity);
    case CheckFindingKind::PastPickList:
        return "warning: " + std::to_string(finding.value) + " entries; the pick list (F3) names only the first " +
               std::to_string(format::PickNameCount);
    case CheckFindingKind::PastViewer:
        return "warning: " + std::to_string(finding.value) + " entries; the viewer shows only the first " +
               std::to_string(format::MaxEntries);
    case CheckFindingKind::ControlByte:
        return where + "control byte " + std::to_string(finding.value) + " at character " +
               std::to_string(finding.position) +
               (finding.count > 1 ? " (" + std::to_string(finding.count) + " in the field)" : std::string());
    }
    return {};
}

}  // namespace tools
