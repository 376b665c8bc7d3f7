/*
 * Builds COPY text-format rows in a string of its own. Every field method first calls Separate,
 * which puts a tab before each field except the row's first, and then appends the field. EndRow
 * closes the line and starts the next row. Text escapes the characters that would split a field or
 * a row.
 */
#include "archive/PgCopyText.h"

#include <cmath>
#include <cstdio>

namespace velkor {

void PgCopyText::Separate() {
    // rowStarted_ is false only before a row's first field, so that field gets no tab.
    if (rowStarted_)
        text_ += '\t';
    rowStarted_ = true;
}

PgCopyText& PgCopyText::Int(std::int64_t value) {
    Separate();
    text_ += std::to_string(value);
    return *this;
}

PgCopyText& PgCopyText::Real(double value) {
    Separate();
    if (std::isnan(value)) {
        text_ += "NaN";
    } else if (std::isinf(value)) {
        text_ += value > 0 ? "Infinity" : "-Infinity";
    } else {
        char text[32];
        // 17 significant digits are enough for any finite double to read back unchanged. For
        // example, 0.1 is written as 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.17g", value);
        text_ += text;
    }
    return *this;
}

PgCopyText& PgCopyText::Text(std::string_view value) {
    Separate();
    for (const char c : value) {
        switch (c) {
        case '\\':
            text_ += "\\\\";
            break;
        case '\t':
            text_ += "\\t";
            break;
        case '\n':
            text_ += "\\n";
            break;
        case '\r':
            text_ += "\\r";
            break;
        default:
            text_ += c;
        }
    }
    return *this;
}

// bytea's hex form, its backslash escaped for COPY.
PgCopyText& PgCopyText::Bytes(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Separate();
    // The backslash is doubled for COPY, so the server's bytea input sees \x followed by the hex
    // digits.
    text_ += "\\\\x";
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: the byte 0xA7 becomes a7.
        text_ += kDigits[data[i] >> 4];
        text_ += kDigits[data[i] & 15];
    }
    return *this;
}

PgCopyText& PgCopyText::Null() {
    Separate();
    // A single backslash here, unlike in Bytes, because \N is COPY's own NULL marker.
    text_ += "\\N";
    return *this;
}

void PgCopyText::EndRow() {
    text_ += '\n';
    rowStarted_ = false;
}

} // namespace velkor
