#pragma once

#include <string>
#include <string_view>

namespace velkor::cli {

inline constexpr std::string_view kProgramName = "velkor24-decode";

// The text with every control byte (below 0x20, and 0x7F) written as "\x1b" (two
// lower-case hexadecimal digits), so that nothing from a recording or a file name can
// move the cursor, recolour or retitle the terminal. Line ends too: a caller escapes each
// line and adds its own. Other bytes pass unchanged.
std::string EscapeControlCharacters(std::string_view text);

// A single-byte (Latin-1) text from a recording as UTF-8 for the terminal: the control
// bytes, and also 0x80 to 0x9F (the C1 controls, which some terminals obey), escaped as above.
std::string Latin1ForTerminal(std::string_view latin1);

// "velkor24-decode: " + the message, escaped, + a line end: one line of standard error.
std::string MessageLine(std::string_view message);

} // namespace velkor::cli
