/*
 * Serves KISS bytes to one decoder over TCP on the loopback address. The constructor binds to port
 * 0 so the system picks a free port, then reads it back with getsockname. Send accepts the pending
 * connection on its first call and writes each buffer to it whole.
 */
#include "KissFeed.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace velkor::test {

KissFeed::KissFeed() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
}

KissFeed::~KissFeed() {
    if (client_ >= 0)
        ::close(client_);
    ::close(listener_);
}

void KissFeed::Send(const Bytes& bytes) {
    if (client_ < 0) {
        pollfd entry{listener_, POLLIN, 0};
        // Waits at most 5 s for the decoder to connect; only the first call accepts, and later
        // calls reuse client_.
        if (::poll(&entry, 1, 5000) <= 0)
            throw std::runtime_error("the decoder did not connect to the KISS server");
        client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE ending the test
    // process; a partial send also counts as a failure.
    if (::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot send to the decoder");
}

} // namespace velkor::test
