#pragma once

#include <string>
#include <string_view>

namespace velkor {

// Text for a terminal from what a program does not control: file names, a recording's bytes,
// an archive's text. Nothing of it may move the cursor, recolour or retitle the terminal, so
// every control is written as "\x1b" (two lower-case hexadecimal digits): the C0 controls
// (below 0x20) and DEL (0x7F), line ends too (a caller escapes each line and adds its own),
// and the C1 controls (U+0080 to U+009F) in their UTF-8 form, C2 80 to C2 9F, as "\xc2\x9b",
// which terminals in UTF-8 obey as CSI and the like. Every other byte passes unchanged: the
// rest of UTF-8 as it is, and bytes of another encoding as the locale shows them.
std::string EscapeControlCharacters(std::string_view text);

// A single-byte (Latin-1) text as UTF-8.
std::string Latin1ToUtf8(std::string_view latin1);

// A single-byte (Latin-1) text from a recording as UTF-8 for the terminal: the control
// bytes, and also 0x80 to 0x9F (the C1 controls), escaped as above ("\x9b").
std::string Latin1ForTerminal(std::string_view latin1);

// program + ": " + the message, escaped, + a line end: one line of standard error.
std::string MessageLine(std::string_view program, std::string_view message);

} // namespace velkor
