#pragma once

#include "ListenAddress.h"

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace velkor::server {

// What the server takes from its clients.
struct ServerLimits {
    std::size_t maxBody = 64 * 1024; // bytes of one request's body
    // How long a client may stay silent within a request before it is cut off (an idle
    // kept-alive connection is held for at most 2 s of it).
    std::chrono::seconds clientTimeout{10};
    std::size_t connections = 64; // served at once; see BoundedTaskQueue
};

// The HTTP server with the collector's limits: bodies past maxBody refused (413) before they
// are read, slow clients cut off, a bounded number of connections, and every refusal
// answered with one line of plain text. Its routes are mounted on Http() (see MountRoutes).
class CollectorServer {
public:
    // log takes one line (without its end) for every request refused; empty: none.
    using RefusalLog = std::function<void(const std::string& line)>;

    CollectorServer(const ServerLimits& limits, RefusalLog log);

    httplib::Server& Http() { return http_; }

    // Binds the address; the port bound (the system's pick for port 0), or -1 with why not
    // in problem.
    int Bind(const ListenAddress& address, std::string& problem);
    // Serves until Stop(), then waits for the requests being served to be answered.
    void Run();
    // Stops taking connections; safe from any thread.
    void Stop() { http_.stop(); }

private:
    void SetErrorAnswers();

    ServerLimits limits_;
    RefusalLog log_;
    httplib::Server http_;
    int listening_ = -1; // the socket Bind listens on
};

} // namespace velkor::server
