/*
 * Parses HOST:PORT text into a ListenAddress, or into the one line that says why it cannot, and
 * prints an address back in URL authority form.
 */
#include "ListenAddress.h"

#include <charconv>

namespace velkor::server {
namespace {

constexpr const char* kWanted = "needs HOST:PORT, as 127.0.0.1:8080";

bool ReadPort(std::string_view text, int& port) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && port >= 0 &&
           port <= 65535;
}

} // namespace

ParsedListenAddress ParseListenAddress(std::string_view text) {
    // The last colon splits, so "[::1]:8080" gives host "[::1]" and port "8080". Text with no
    // colon, or with one at the start (an empty host), is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return {{}, kWanted};
    std::string_view host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return {{}, kWanted};
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        // Without brackets, "::1:8080" could not show where the host ends.
        return {{}, "an IPv6 address goes in brackets, as [::1]:8080"};
    }
    ListenAddress address{std::string(host), 0};
    if (!ReadPort(text.substr(colon + 1), address.port))
        return {{}, "port \"" + std::string(text.substr(colon + 1)) + "\" is not a number from 0 to 65535"};
    return {address, {}};
}

std::string AuthorityText(const ListenAddress& address) {
    // A colon in the host marks IPv6, which gets back the brackets that ParseListenAddress strips.
    const bool v6 = address.host.find(':') != std::string::npos;
    return (v6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

} // namespace velkor::server
