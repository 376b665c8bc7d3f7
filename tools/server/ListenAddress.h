#pragma once

#include <string>
#include <string_view>

namespace velkor::server {

// Where the server listens: a host name or address and a port, 0 for one the system picks.
struct ListenAddress {
    std::string host;
    int port = 0;
};

// HOST:PORT, an IPv6 address in brackets ("[::1]:8080"), or why not: the problem alone,
// without the option's name ("needs HOST:PORT, as 127.0.0.1:8080").
struct ParsedListenAddress {
    ListenAddress address;
    std::string problem;
};
ParsedListenAddress ParseListenAddress(std::string_view text);

// The address as a URL's authority names it: "127.0.0.1:8080", "[::1]:8080".
std::string AuthorityText(const ListenAddress& address);

} // namespace velkor::server
