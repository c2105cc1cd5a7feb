#include "tools/dat_build.h"

#include <algorithm>
#include <array>
#include <optional>

#include "tools/cp437_text.h"
#include "tools/csv.h"

namespace tools {

namespace {

std::optional<std::size_t> FieldIndex(std::string_view name) {
    for (std::size_t i = 0; i < app::BbsRecordLayout.size(); ++i)
        if (app::BbsRecordLayout[i].name == name) return i;
    return std::nullopt;
}

std::string Where(const CsvRow& row, std::size_t entry) {
    return "line " + std::to_string(row.line) + " (entry " + std::to_string(entry) + ")";
}

}  // namespace

BuildResult BuildRecords(std::string_view csvText) {
    BuildResult result;
    // Spreadsheets often put a byte order mark in front.
    if (csvText.substr(0, 3) == "\xEF\xBB\xBF") csvText.remove_prefix(3);
    const CsvTable table = ParseCsv(csvText);
    if (!table.error.empty()) {
        result.errors.push_back("line " + std::to_string(table.errorLine) + ": " + table.error);
        return result;
    }
    if (table.rows.empty()) {
        result.errors.push_back("line 1: no header row naming the fields");
        return result;
    }

    // column -> field, from the header
    const CsvRow& header = table.rows.front();
    std::vector<std::size_t> fieldOfColumn;
    std::array<bool, app::BbsFieldCount> named{};
    for (const std::string& name : header.fields) {
        const auto index = FieldIndex(name);
        if (!index) {
            result.errors.push_back("line 1: \"" + name + "\" is not a field name");
        } else if (named[*index]) {
            result.errors.push_back("line 1: " + name + " is named twice");
        } else {
            named[*index] = true;
            fieldOfColumn.push_back(*index);
        }
    }
    std::string missing;
    for (std::size_t i = 0; i < named.size(); ++i)
        if (!named[i]) missing += (missing.empty() ? "" : ", ") + std::string(app::BbsRecordLayout[i].name);
    if (!missing.empty()) result.errors.push_back("line 1: the header lacks " + missing);
    if (!result.errors.empty()) return result;

    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        const CsvRow& row = table.rows[r];
        const std::size_t entry = r;
        if (row.fields.size() != fieldOfColumn.size()) {
            result.errors.push_back(Where(row, entry) + ": " + std::to_string(row.fields.size()) +
                                    (row.fields.size() == 1 ? " value" : " values") + ", the header names " +
                                    std::to_string(fieldOfColumn.size()));
            continue;
        }
        app::BbsRecord record;
        for (std::size_t c = 0; c < row.fields.size(); ++c) {
            const app::BbsFieldLayout& layout = app::BbsRecordLayout[fieldOfColumn[c]];
            const std::string where = Where(row, entry) + ", " + std::string(layout.name) + ": ";
            // The viewer writes fields through the console, where these move
            // the cursor or sound the bell instead of showing.
            const std::string& value = row.fields[c];
            const auto control = std::find_if(value.begin(), value.end(), [](char ch) {
                return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
            });
            if (control != value.end()) {
                const auto characters = std::count_if(value.begin(), control, [](char ch) {
                    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
                });
                result.errors.push_back(where + "control character " +
                                        std::to_string(static_cast<unsigned char>(*control)) + " at character " +
                                        std::to_string(characters + 1) + "; a field holds one line of text");
                continue;
            }
            const Cp437Conversion converted = Utf8ToCp437(value);
            if (!converted.ok) {
                result.errors.push_back(where + converted.problem + " (character " +
                                        std::to_string(converted.position) + ")");
                continue;
            }
            if (!app::SetFieldText(record, layout.field, converted.text))
                result.errors.push_back(where + std::to_string(converted.text.size()) +
                                        " characters, the field holds " + std::to_string(layout.capacity));
        }
        result.records.push_back(record);
    }
    if (!result.errors.empty()) result.records.clear();
    return result;
}

}  // namespace tools
