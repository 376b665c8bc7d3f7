// What the decoder prints for a person passes control characters only as escapes.

#include "TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor::cli {
namespace {

TEST(EscapeControlCharacters, WritesEveryControlByteAsHexEscape) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"pass1.kss: 3 frames", "pass1.kss: 3 frames"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there", "tab\\x09here"},
        {"line\r\nend\n", "line\\x0d\\x0aend\\x0a"},
        {"\x1f \x7f", "\\x1f \\x7f"},
        {"~ \x80\x9b\xc3\xa9\xff", "~ \x80\x9b\xc3\xa9\xff"}, // bytes above 0x7F are the locale's
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeControlCharacters(c.text), c.shown);
}

TEST(Latin1ForTerminal, EscapesC0AndC1ControlsAndGivesTheRestAsUtf8) {
    const struct {
        std::string latin1;
        std::string shown;
    } cases[] = {
        {"2018-12-03 10:20:30", "2018-12-03 10:20:30"},
        {"\x1b[31m", "\\x1b[31m"},
        {"\x9b"
         "31m",
         "\\x9b31m"}, // a one-byte CSI
        {"\x7f\x80\x9f", "\\x7f\\x80\\x9f"},
        {"Caf\xe9 \xa0", "Caf\xc3\xa9 \xc2\xa0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Latin1ForTerminal(c.latin1), c.shown);
}

TEST(MessageLine, NamesTheProgramAndEndsTheLine) {
    EXPECT_EQ(MessageLine("gone\x1b.kss: cannot be read"),
              "velkor24-decode: gone\\x1b.kss: cannot be read\n");
}

} // namespace
} // namespace velkor::cli
