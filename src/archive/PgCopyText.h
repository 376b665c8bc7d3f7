#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// Rows in COPY's text format, built field by field: tab between fields, a line per row,
// \N for NULL, and a backslash, tab or line break inside a text escaped.
class PgCopyText {
public:
    PgCopyText& Int(std::int64_t value);
    // Written exactly: the server reads back the same double.
    PgCopyText& Real(double value);
    PgCopyText& Text(std::string_view value);
    PgCopyText& Bytes(const std::uint8_t* data, std::size_t size);
    PgCopyText& Null();
    void EndRow();

    const std::string& Text() const { return text_; }

private:
    void Separate();

    std::string text_;
    bool rowStarted_ = false;
};

} // namespace velkor
