#pragma once
// Comma-separated values as RFC 4180 has them: fields in double quotes may
// hold commas, line breaks and doubled quotes; lines end in CRLF or LF.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CsvRow {
    std::size_t line = 0;  // where the row starts, 1-based
    std::vector<std::string> fields;
};

struct CsvTable {
    std::vector<CsvRow> rows;
    std::string error;     // empty when the text parsed
    std::size_t errorLine = 0;
};

// An empty line is a row of one empty field; the line break after the last
// row is optional.
CsvTable ParseCsv(std::string_view text);

// The field as it must appear in a row: quoted when it holds a comma, a
// quote or a line break, or starts or ends with a blank.
std::string CsvField(std::string_view value);

}  // namespace tools
