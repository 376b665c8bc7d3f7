/*
 * Makes text safe for a terminal by writing control bytes as "\x" and two hexadecimal digits. It
 * handles UTF-8 input and Latin-1 input separately. Latin-1 text is escaped first and then
 * encoded, so the escapes are plain ASCII and pass through the conversion unchanged.
 */
#include "model/TerminalText.h"

namespace velkor {
namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

bool IsControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

// C2 80 to C2 9F: U+0080 to U+009F, the C1 controls, in UTF-8.
bool IsUtf8C1(std::string_view text, std::size_t at) {
    // A C2 as the last byte has no second byte to test and passes unchanged.
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) < 0xA0;
}

} // namespace

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (IsControl(byte)) {
            AppendEscaped(out, byte);
        } else if (IsUtf8C1(text, at)) {
            AppendEscaped(out, byte);
            // Consumes the second byte of the pair too, so the loop resumes after it.
            AppendEscaped(out, static_cast<unsigned char>(text[++at]));
        } else {
            out.push_back(text[at]);
        }
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string utf8;
    utf8.reserve(latin1.size() * 2);
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8.push_back(c);
        } else {
            // Bytes 0x80 to 0xFF become two bytes. Example: 0xE9 gives C3 A9.
            utf8.push_back(static_cast<char>(0xC0 | byte >> 6));
            utf8.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return utf8;
}

std::string Latin1ForTerminal(std::string_view latin1) {
    std::string shown;
    shown.reserve(latin1.size());
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        // These are tested as single bytes before encoding. Example: 0x9B is written "\x9b", never
        // as C2 9B.
        if (IsControl(byte) || (byte >= 0x80 && byte < 0xA0))
            AppendEscaped(shown, byte);
        else
            shown.push_back(c);
    }
    return Latin1ToUtf8(shown);
}

std::string MessageLine(std::string_view program, std::string_view message) {
    std::string line(program);
    line += ": ";
    line += EscapeControlCharacters(message);
    line += '\n';
    return line;
}

} // namespace velkor
