// What the tools print for a person passes control characters only as escapes.

#include "model/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace velkor {
namespace {

TEST(EscapeControlCharacters, WritesEveryControlAsHexEscape) {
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
        {"~ \x80\x9b\xc3\xa9\xff", "~ \x80\x9b\xc3\xa9\xff"}, // single bytes above 0x7F are the locale's
        {"back\\slash", "back\\slash"},
        // The C1 controls in UTF-8: U+009B is CSI, U+009D OSC, U+0080 and U+009F the ends.
        {"e\xc2\x9b"
         "2J.kss",
         "e\\xc2\\x9b2J.kss"},
        {"\xc2\x9d"
         "0;PWNED\x07",
         "\\xc2\\x9d0;PWNED\\x07"},
        {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
        // Next to them, the rest of UTF-8 is kept: U+00A0, é, €, a four-byte emoji.
        {"\xc2\xa0 Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xb0",
         "\xc2\xa0 Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x9b\xb0"},
        {"\xc2\x7f\xc2", "\xc2\\x7f\xc2"}, // C2 before no continuation byte is no C1 control
        {"\xc3\x9b", "\xc3\x9b"},          // U+00DB, whose second byte is 9B
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeControlCharacters(c.text), c.shown) << c.text;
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
        {"\xc2\x9b", "\xc3\x82\\x9b"}, // Latin-1 "Â" then a one-byte CSI
    };
    for (const auto& c : cases)
        EXPECT_EQ(Latin1ForTerminal(c.latin1), c.shown);
}

TEST(MessageLine, NamesTheProgramAndEndsTheLine) {
    EXPECT_EQ(MessageLine("velkor24-decode", "gone\x1b.kss: cannot be read"),
              "velkor24-decode: gone\\x1b.kss: cannot be read\n");
    EXPECT_EQ(MessageLine("velkor24-archive", "e\x1b]0;PWNED\x07.kss\n"),
              "velkor24-archive: e\\x1b]0;PWNED\\x07.kss\\x0a\n");
}

} // namespace
} // namespace velkor
