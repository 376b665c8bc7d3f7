/*
 * Makes text printable on a terminal by turning control bytes into \xNN escapes, and builds
 * one-line program messages from the escaped text.
 */
#include "TerminalText.h"

#include "JsonLines.h"

namespace velkor::cli {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    // Example: byte 0x1B gives high nibble 1 and low nibble 11, so it becomes \x1b, in lower case.
    out += kDigits[byte & 0x0F];
}

bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsControl(byte))
            AppendEscaped(out, byte);
        else
            out.push_back(c);
    }
    return out;
}

std::string Latin1ForTerminal(std::string_view latin1) {
    std::string shown;
    shown.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes 0x80 to 0x9F, the C1 controls in Latin-1, are escaped as well. The rest is
        // converted to UTF-8 afterwards, and the escapes pass through unchanged as plain ASCII.
        if (IsControl(byte) || (byte >= 0x80 && byte < 0xA0))
            AppendEscaped(shown, byte);
        else
            shown.push_back(c);
    }
    return Latin1ToUtf8(shown);
}

std::string MessageLine(std::string_view message) {
    std::string line(kProgramName);
    line += ": ";
    line += EscapeControlCharacters(message);
    line += '\n';
    return line;
}

} // namespace velkor::cli
