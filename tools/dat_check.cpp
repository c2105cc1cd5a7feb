#include "tools/dat_check.h"

#include "tools/dat_file.h"

namespace tools {

CheckReport CheckDatBytes(std::string_view bytes) {
    CheckReport report;
    const DatContents contents = SplitRecords(bytes);
    report.records = contents.records.size();
    if (contents.records.empty()) report.findings.push_back({CheckFindingKind::NoWholeRecord});
    if (contents.trailingBytes) {
        CheckFinding trailing{CheckFindingKind::TrailingBytes};
        trailing.value = contents.trailingBytes;
        report.findings.push_back(trailing);
    }
    for (std::size_t r = 0; r < contents.records.size(); ++r) {
        const app::BbsRecord& record = contents.records[r];
        for (const app::BbsFieldLayout& layout : app::BbsRecordLayout) {
            const std::uint8_t length = app::FieldLengthByte(record, layout.field);
            if (length > layout.capacity) report.findings.push_back({CheckFindingKind::LengthTooLarge, r + 1, layout.field, length, 0});
            const std::string text = app::FieldText(record, layout.field);
            CheckFinding control{CheckFindingKind::ControlByte, r + 1, layout.field};
            for (std::size_t i = 0; i < text.size(); ++i) {
                const auto byte = static_cast<unsigned char>(text[i]);
                if (byte >= 0x20) continue;
                if (control.count++ == 0) {
                    control.value = byte;
                    control.position = i + 1;
                }
            }
            if (control.count) report.findings.push_back(control);
        }
    }
    return report;
}

std::string DescribeFinding(const CheckFinding& finding) {
    const app::BbsFieldLayout& layout = app::LayoutOf(finding.field);
    const std::string where = "entry " + EntryNumberText(finding.entry) + ", " + std::string(layout.name) + ": ";
    switch (finding.kind) {
    case CheckFindingKind::NoWholeRecord:
        return "holds no whole record of " + std::to_string(app::BbsRecordSize) + " bytes";
    case CheckFindingKind::TrailingBytes:
        return std::to_string(finding.value) + " bytes after the last record do not make a whole one";
    case CheckFindingKind::LengthTooLarge:
        return where + "length byte " + std::to_string(finding.value) + ", the field holds " +
               std::to_string(layout.capacity);
    case CheckFindingKind::ControlByte:
        return where + "control byte " + std::to_string(finding.value) + " at character " +
               std::to_string(finding.position) +
               (finding.count > 1 ? " (" + std::to_string(finding.count) + " in the field)" : std::string());
    }
    return {};
}

}  // namespace tools
