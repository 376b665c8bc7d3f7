/*
 * Reads a HOST:PORT text into an Endpoint or an error message. ParseEndpoint trims the text, then
 * takes a bracketed IPv6 address or splits at the last colon. It checks a plain host with
 * HostNameError and the port with ReadPort, and Failed wraps each message. Text puts the brackets
 * back for an IPv6 host.
 */
#include "live/Endpoint.h"

#include <arpa/inet.h>

#include <algorithm>

namespace velkor {
namespace {

constexpr std::size_t kMaxHostLength = 253;
constexpr std::size_t kMaxPartLength = 63;
constexpr const char* kExample = "write HOST:PORT, e.g. localhost:8001";

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHostChar(char c) {
    // Only ASCII letters, digits, '-' and '.' pass, so underscores and non-ASCII names fail.
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsAddress(int family, std::string_view text) {
    unsigned char address[16];
    // inet_pton needs a NUL-terminated string, and 16 bytes hold either an IPv6 or an IPv4
    // address.
    return ::inet_pton(family, std::string(text).c_str(), address) == 1;
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string ReadPort(std::string_view text, std::uint16_t& port) {
    if (text.empty())
        return "port number must not be empty (1 to 65535)";
    unsigned value = 0;
    // Allowing at most five digits keeps value from overflowing. Anything else leaves it 0 and
    // fails below, as "99999" does by range; "08001" reads 8001.
    if (IsDigits(text) && text.size() <= 5) {
        for (const char c : text)
            value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 1 || value > 65535)
        return Quoted(text) + " is not a port number (1 to 65535)";
    port = static_cast<std::uint16_t>(value);
    return {};
}

std::string PartError(std::string_view host, std::string_view part) {
    if (part.empty())
        return Quoted(host) + " is not a host name: an empty part between dots";
    if (part.size() > kMaxPartLength)
        return Quoted(host) + " is not a host name: a part is longer than 63 characters";
    if (part.front() == '-' || part.back() == '-')
        return Quoted(host) + " is not a host name: a part starts or ends with '-'";
    return {};
}

std::string HostNameError(std::string_view host) {
    if (host.empty())
        return "host name must not be empty";
    if (host.size() > kMaxHostLength)
        return "host name is longer than 253 characters";
    if (!std::all_of(host.begin(), host.end(), IsHostChar))
        return Quoted(host) + " is not a host name: only letters, digits, '-' and '.'";
    std::string_view last;
    // Splits at each dot and checks every part, so "a..b", or a trailing dot as in "host.", yields
    // an empty part.
    for (std::string_view rest = host;;) {
        const std::size_t dot = rest.find('.');
        last = rest.substr(0, dot);
        if (std::string error = PartError(host, last); !error.empty())
            return error;
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    // No top-level domain is all digits: such a name can only mean an IPv4 address.
    if (IsDigits(last) && !IsAddress(AF_INET, host))
        return Quoted(host) + " is not an IPv4 address";
    return {};
}

EndpointParse Failed(std::string error) {
    return {std::nullopt, std::move(error)};
}

} // namespace

std::string Endpoint::Text() const {
    // An IPv6 host holds ':' and gets brackets, as in "[::1]:8001", so the text parses back.
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shownHost + ":" + std::to_string(port);
}

EndpointParse ParseEndpoint(std::string_view text) {
    text = Trimmed(text);
    if (text.empty())
        return Failed(std::string("no address given: ") + kExample);

    Endpoint endpoint;
    std::string_view portText;
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return Failed(Quoted(text) + " has no closing ']'");
        // The text between the brackets: "[]:80" gives an empty one, which inet_pton rejects.
        const std::string_view address = text.substr(1, close - 1);
        if (!IsAddress(AF_INET6, address))
            return Failed(Quoted(address) + " is not an IPv6 address");
        // A colon must follow ']' with the port after it, so "[::1]8001" and "[::1]" fail here.
        if (close + 1 >= text.size() || text[close + 1] != ':')
            return Failed(Quoted(text) + " has no port: " + kExample);
        endpoint.host = address;
        portText = text.substr(close + 2);
    } else {
        // The last colon splits, so a host that still holds a colon is an unbracketed IPv6
        // address.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos)
            return Failed(Quoted(text) + " has no port: " + kExample);
        const std::string_view host = text.substr(0, colon);
        if (host.find(':') != std::string_view::npos)
            return Failed("an IPv6 address goes in brackets, e.g. [::1]:8001");
        if (std::string error = HostNameError(host); !error.empty())
            return Failed(std::move(error));
        endpoint.host = host;
        portText = text.substr(colon + 1);
    }
    // ReadPort catches an empty port after the colon, as in "localhost:".
    if (std::string error = ReadPort(portText, endpoint.port); !error.empty())
        return Failed(std::move(error));
    return {std::move(endpoint), {}};
}

} // namespace velkor
