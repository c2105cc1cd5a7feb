#pragma once
// Comma-separated values as RFC 4180 has them: fields in double quotes may
// hold commas, line breaks and doubled quotes; lines end in CRLF or LF.
// Lines that are entirely empty are no rows, as csvkit and Python's csv
// module have it (editors and "echo >>" leave one at the end); a line of
// commas is a row. A byte order mark in front is skipped.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct CsvRow {
    std::size_t line = 0;  // where the row starts, 1-based
    std::vector<std::string> fields;
};

// Reads one row at a time from a source of bytes, so that memory holds a
// row, never the whole text.
class CsvReader {
public:
    // Fills up to size bytes, fewer only at the end (0 there).
    using Source = std::function<std::size_t(char* buffer, std::size_t size)>;
    // A row longer than maxRowBytes is an error: no row the tool takes is
    // near that long, and input without line breaks must not fill memory.
    explicit CsvReader(Source source, std::size_t maxRowBytes = 65536);

    // The next row; false at the end of the text or at an error.
    bool Next(CsvRow& row);
    const std::string& Error() const { return error_; }  // empty when the text parsed
    std::size_t ErrorLine() const { return errorLine_; }

private:
    int Peek(std::size_t ahead = 0);
    int Get();
    bool Fail(std::string error, std::size_t line);

    Source source_;
    std::size_t maxRowBytes_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
    bool started_ = false;
    std::size_t line_ = 1;
    std::string error_;
    std::size_t errorLine_ = 0;
};

struct CsvTable {
    std::vector<CsvRow> rows;
    std::string error;     // empty when the text parsed
    std::size_t errorLine = 0;
};

// The whole text at once; the line break after the last row is optional.
CsvTable ParseCsv(std::string_view text);

// The field as it must appear in a row: quoted when it holds a comma, a
// quote or a line break, starts or ends with a blank, or starts with a byte
// order mark.
std::string CsvField(std::string_view value);

// A CsvReader's source reading from text.
CsvReader::Source TextSource(std::string_view text);

}  // namespace tools
