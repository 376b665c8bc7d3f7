#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velkor {

// Where a modem serves its received frames as KISS over TCP.
struct Endpoint {
    std::string host; // a host name, an IPv4 address, or an IPv6 address without brackets
    std::uint16_t port = 0;

    // "localhost:8001", "[::1]:8001": the text ParseEndpoint reads back.
    std::string Text() const;
    bool operator==(const Endpoint&) const = default;
};

// What ParseEndpoint made of a text: the endpoint, or one line for the user saying why
// there is none.
struct EndpointParse {
    std::optional<Endpoint> endpoint;
    std::string error;
};

// Reads "HOST:PORT". HOST is a host name (letters, digits, '-' and '.', at most 253
// characters, each part between dots 1 to 63 characters, not starting or ending with '-'),
// an IPv4 address, or an IPv6 address in brackets ("[::1]:8001"); PORT is 1 to 65535.
// Blanks around the text are ignored.
EndpointParse ParseEndpoint(std::string_view text);

} // namespace velkor
