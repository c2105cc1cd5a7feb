#include "tools/dat_dump.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "tools/cp437_text.h"
#include "tools/csv.h"
#include "tools/dat_file.h"

namespace tools {

namespace {

struct TextRow {
    app::BbsField field;
    std::string_view label;
};

// The entry screen's rows, top to bottom, with its labels.
constexpr std::array<TextRow, app::BbsFieldCount> TextRows{{
    {app::BbsField::Status, "Status"},
    {app::BbsField::SystemName, "System Name"},
    {app::BbsField::SysOpName, "SysOp Name"},
    {app::BbsField::MultiLine, "MultiLine"},
    {app::BbsField::PhoneNumbers, "Phone Number(s)"},
    {app::BbsField::BaudRates, "Baud Rates"},
    {app::BbsField::BbsHours, "BBS Hours"},
    {app::BbsField::BbsLocation, "BBS Location"},
    {app::BbsField::AccessTypes, "Access Types"},
    {app::BbsField::BbsSoftware, "BBS Software"},
    {app::BbsField::ComputerSystem, "Computer System"},
    {app::BbsField::Emulation, "Emulation"},
    {app::BbsField::OperatingSystem, "Operating System"},
    {app::BbsField::NetworkAddress, "Network Address"},
    {app::BbsField::Internet, "Internet"},
    {app::BbsField::EMail, "E-Mail"},
    {app::BbsField::Established, "Established"},
    {app::BbsField::Information1, "Information 1"},
    {app::BbsField::Information2, "Information 2"},
    {app::BbsField::Information3, "Information 3"},
    {app::BbsField::Information4, "Information 4"},
    {app::BbsField::Information5, "Information 5"},
}};

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Value(const app::BbsRecord& record, app::BbsField field, bool glyphs = false) {
    return Cp437ToUtf8(app::FieldText(record, field), glyphs);
}

}  // namespace

std::string DumpRecords(const std::vector<app::BbsRecord>& records, DumpFormat format) {
    std::string out;
    switch (format) {
    case DumpFormat::Csv:
        for (std::size_t i = 0; i < app::BbsRecordLayout.size(); ++i) {
            if (i) out += ',';
            out += app::BbsRecordLayout[i].name;
        }
        out += '\n';
        for (const app::BbsRecord& record : records) {
            for (std::size_t i = 0; i < app::BbsRecordLayout.size(); ++i) {
                if (i) out += ',';
                out += CsvField(Value(record, app::BbsRecordLayout[i].field));
            }
            out += '\n';
        }
        break;
    case DumpFormat::Json:
        out += "[";
        for (std::size_t r = 0; r < records.size(); ++r) {
            out += r ? ",\n  {" : "\n  {";
            for (std::size_t i = 0; i < app::BbsRecordLayout.size(); ++i) {
                const app::BbsFieldLayout& layout = app::BbsRecordLayout[i];
                out += (i ? ",\n    " : "\n    ") + JsonString(layout.name) + ": " +
                       JsonString(Value(records[r], layout.field));
            }
            out += "\n  }";
        }
        out += records.empty() ? "]\n" : "\n]\n";
        break;
    case DumpFormat::Text:
        for (std::size_t r = 0; r < records.size(); ++r) {
            if (r) out += '\n';
            out += "BBS " + EntryNumberText(r + 1) + " of " + EntryNumberText(records.size()) + "\n";
            for (const TextRow& row : TextRows) {
                const std::string value = Value(records[r], row.field, true);
                std::string label(row.label);
                if (!value.empty()) label.resize(18, ' ');
                out += "  " + label + value + "\n";
            }
        }
        break;
    }
    return out;
}

}  // namespace tools
