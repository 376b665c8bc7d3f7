#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkor::test {

// The lines of an export's text, each without its CR LF; text after the last CR LF fails
// the test, since every line the exports write must end in one.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last line end";
    return lines;
}

// The fields of a table line, each closed by ';'; text after the last ';' fails the test.
inline std::vector<std::string> SemicolonFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end = line.find(';'); end != std::string::npos; end = line.find(';', start)) {
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    EXPECT_EQ(start, line.size()) << "a line must end with ';'";
    return fields;
}

} // namespace velkor::test
