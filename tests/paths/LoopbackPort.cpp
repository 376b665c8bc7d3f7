#include "LoopbackPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace velkor::test {
namespace {

// Whether a socket can bind the port on 127.0.0.1; port 0 is the kernel's choice, returned.
std::uint16_t Bind(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

} // namespace

std::uint16_t UnusedLoopbackPort() {
    unsigned low = 32768, high = 60999; // the kernel's default, if its setting cannot be read
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    // Below the ephemeral range if it leaves room there, else above it.
    unsigned first = low > 12024 ? low - 12000 : high + 1;
    unsigned last = low > 12024 ? low - 1 : 65535;
    if (first <= last) {
        std::mt19937 pick(std::random_device{}());
        std::uniform_int_distribution<unsigned> within(first, last);
        for (int attempt = 0; attempt < 200; ++attempt)
            if (const std::uint16_t port = Bind(static_cast<std::uint16_t>(within(pick))))
                return port;
    }
    if (const std::uint16_t port = Bind(0)) // the range takes nearly every port
        return port;
    throw std::runtime_error("cannot find a free port on 127.0.0.1");
}

} // namespace velkor::test
