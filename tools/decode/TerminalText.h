#pragma once

#include "model/TerminalText.h"

#include <string>
#include <string_view>

namespace velkor::cli {

inline constexpr std::string_view kProgramName = "velkor24-decode";

// The escaping every tool shares (model/TerminalText.h).
using velkor::EscapeControlCharacters;
using velkor::Latin1ForTerminal;

// "velkor24-decode: " + the message, escaped, + a line end: one line of standard error.
inline std::string MessageLine(std::string_view message) {
    return velkor::MessageLine(kProgramName, message);
}

} // namespace velkor::cli
