#include "tools/csv.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tools {

namespace {

constexpr int End = -1;
constexpr std::size_t ChunkSize = 65536;

}  // namespace

CsvReader::CsvReader(Source source, std::size_t maxRowBytes) : source_(std::move(source)), maxRowBytes_(maxRowBytes) {}

int CsvReader::Peek(std::size_t ahead) {
    while (position_ + ahead >= buffer_.size() && !ended_) {
        buffer_.erase(0, position_);
        position_ = 0;
        const std::size_t had = buffer_.size();
        buffer_.resize(had + ChunkSize);
        const std::size_t n = source_(buffer_.data() + had, ChunkSize);
        buffer_.resize(had + n);
        if (n == 0) ended_ = true;
    }
    if (position_ + ahead >= buffer_.size()) return End;
    return static_cast<unsigned char>(buffer_[position_ + ahead]);
}

int CsvReader::Get() {
    const int c = Peek();
    if (c != End) ++position_;
    return c;
}

bool CsvReader::Fail(std::string error, std::size_t line) {
    error_ = std::move(error);
    errorLine_ = line;
    return false;
}

bool CsvReader::Next(CsvRow& row) {
    if (!error_.empty()) return false;
    if (!started_) {
        started_ = true;
        if (Peek() == 0xEF && Peek(1) == 0xBB && Peek(2) == 0xBF) position_ += 3;
    }
    const auto lineEnd = [this](int c) { return c == '\n' || (c == '\r' && Peek(1) == '\n'); };
    for (;;) {
        const int c = Peek();
        if (c == End) return false;
        if (!lineEnd(c)) break;
        position_ += c == '\r' ? 2 : 1;
        ++line_;
    }
    row.line = line_;
    row.fields.clear();
    std::size_t bytes = 0;
    const auto tooLong = [&] {
        return Fail("a row of more than " + std::to_string(maxRowBytes_) + " bytes; no entry is that long", row.line);
    };
    for (;;) {
        std::string field;
        if (Peek() == '"') {
            const std::size_t openedOn = line_;
            Get();
            for (;;) {
                const int c = Get();
                if (c == End)
                    return Fail("a quoted field opened on line " + std::to_string(openedOn) + " never closes", openedOn);
                if (++bytes > maxRowBytes_) return tooLong();
                if (c == '"') {
                    if (Peek() != '"') break;
                    Get();
                } else if (c == '\n') {
                    ++line_;
                }
                field += static_cast<char>(c);
            }
            const int after = Peek();
            if (after != End && after != ',' && !lineEnd(after)) return Fail("text follows a closing quote", line_);
        } else {
            for (int c = Peek(); c != End && c != ',' && !lineEnd(c); c = Peek()) {
                if (c == '"') return Fail("a quote inside a field that does not begin with one", line_);
                if (++bytes > maxRowBytes_) return tooLong();
                field += static_cast<char>(Get());
            }
        }
        row.fields.push_back(std::move(field));
        const int c = Get();
        if (c == ',') {
            ++bytes;
            continue;
        }
        if (c == '\r') Get();
        if (c != End) ++line_;
        return true;
    }
}

CsvReader::Source TextSource(std::string_view text) {
    auto rest = std::make_shared<std::string_view>(text);
    return [rest](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, rest->size());
        std::memcpy(buffer, rest->data(), n);
        rest->remove_prefix(n);
        return n;
    };
}

CsvTable ParseCsv(std::string_view text) {
    CsvTable table;
    CsvReader reader(TextSource(text), std::max<std::size_t>(65536, text.size()));
    for (CsvRow row; reader.Next(row);) table.rows.push_back(row);
    table.error = reader.Error();
    table.errorLine = reader.ErrorLine();
    return table;
}

std::string CsvField(std::string_view value) {
    // A byte order mark in front would be skipped at the start of a file.
    const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!value.empty() && (value.front() == ' ' || value.back() == ' ')) ||
                       value.starts_with("\xEF\xBB\xBF");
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
