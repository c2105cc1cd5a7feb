#include "tools/dat_dump.h"

#include <cstdio>
#include <string_view>

#include "format/entry_form.h"
#include "tools/cp437_text.h"
#include "tools/csv.h"
#include "tools/dat_file.h"

namespace tools {

namespace {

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

std::string Value(const format::BbsRecord& record, format::BbsField field, bool glyphs = false) {
    return Cp437ToUtf8(format::FieldText(record, field), glyphs);
}

}  // namespace

std::string DumpHead(DumpFormat format) {
    std::string out;
    if (format == DumpFormat::Csv) {
        for (std::size_t i = 0; i < format::BbsRecordLayout.size(); ++i)
            out += (i ? "," : "") + std::string(format::BbsRecordLayout[i].name);
        out += '\n';
    } else if (format == DumpFormat::Json) {
        out += "[";
    }
    return out;
}

std::string DumpEntry(const format::BbsRecord& record, std::size_t entry, std::size_t total, DumpFormat format,
                      bool forTerminal) {
    std::string out;
    switch (format) {
    case DumpFormat::Csv:
        for (std::size_t i = 0; i < format::BbsRecordLayout.size(); ++i)
            out += (i ? "," : "") + CsvField(Value(record, format::BbsRecordLayout[i].field, forTerminal));
        out += '\n';
        break;
    case DumpFormat::Json:
        out += entry > 1 ? ",\n  {" : "\n  {";
        for (std::size_t i = 0; i < format::BbsRecordLayout.size(); ++i) {
            const format::BbsFieldLayout& layout = format::BbsRecordLayout[i];
            out += (i ? ",\n    " : "\n    ") + JsonString(layout.name) + ": " + JsonString(Value(record, layout.field));
        }
        out += "\n  }";
        break;
    case DumpFormat::Text:
        if (entry > 1) out += '\n';
        out += "BBS " + EntryNumberText(entry) + " of " + EntryNumberText(total) + "\n";
        // The entry screen's rows, top to bottom, with its labels.
        for (const format::EntryFormRow& row : format::EntryForm) {
            const std::string value = Value(record, row.field, true);
            std::string label(row.label);
            if (!value.empty()) label.resize(18, ' ');
            out += "  " + label + value + "\n";
        }
        break;
    }
    return out;
}

std::string DumpTail(DumpFormat format, std::size_t count) {
    if (format != DumpFormat::Json) return {};
    return count == 0 ? "]\n" : "\n]\n";
}

std::string DumpRecords(const std::vector<format::BbsRecord>& records, DumpFormat format, bool forTerminal) {
    std::string out = DumpHead(format);
    for (std::size_t r = 0; r < records.size(); ++r)
        out += DumpEntry(records[r], r + 1, records.size(), format, forTerminal);
    return out + DumpTail(format, records.size());
}

}  // namespace tools
