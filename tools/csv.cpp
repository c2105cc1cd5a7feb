#include "tools/csv.h"

namespace tools {

CsvTable ParseCsv(std::string_view text) {
    CsvTable table;
    std::size_t i = 0;
    std::size_t line = 1;
    while (i < text.size()) {
        CsvRow row;
        row.line = line;
        bool rowDone = false;
        while (!rowDone) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                const std::size_t openedOn = line;
                ++i;
                for (;;) {
                    if (i >= text.size()) {
                        table.error = "a quoted field opened on line " + std::to_string(openedOn) + " never closes";
                        table.errorLine = openedOn;
                        return table;
                    }
                    const char c = text[i++];
                    if (c == '"') {
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                        } else {
                            break;
                        }
                    } else {
                        if (c == '\n') ++line;
                        field += c;
                    }
                }
                if (i < text.size() && text[i] != ',' && text[i] != '\n' &&
                    !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
                    table.error = "text follows a closing quote";
                    table.errorLine = line;
                    return table;
                }
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\n' &&
                       !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
                    if (text[i] == '"') {
                        table.error = "a quote inside a field that does not begin with one";
                        table.errorLine = line;
                        return table;
                    }
                    field += text[i++];
                }
            }
            row.fields.push_back(std::move(field));
            if (i >= text.size()) {
                rowDone = true;
            } else if (text[i] == ',') {
                ++i;
            } else {
                i += text[i] == '\r' ? 2 : 1;
                ++line;
                rowDone = true;
            }
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

std::string CsvField(std::string_view value) {
    const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!quote) return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace tools
