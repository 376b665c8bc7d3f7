#include "CollectorServer.h"

#include "BoundedTaskQueue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include <sys/socket.h>

namespace velkor::server {
namespace {

constexpr time_t kKeepAliveSeconds = 2;

// The line an answer without a body of its own carries.
std::string ErrorLine(int status, std::size_t maxBody) {
    switch (status) {
    case 404:
        return "nothing here: stations POST to /api/telemetry/";
    case 405:
        return "this page takes POST only";
    case 413:
        return "request body too large: at most " + std::to_string(maxBody) + " bytes, a form at most 8192";
    case 400:
        return "malformed HTTP request";
    case 414:
        return "request line too long";
    default:
        return "request refused (HTTP status " + std::to_string(status) + ")";
    }
}

} // namespace

CollectorServer::CollectorServer(const ServerLimits& limits, RefusalLog log)
    : limits_(limits)
    , log_(std::move(log)) {
    const auto seconds = static_cast<time_t>(limits_.clientTimeout.count());
    http_.set_payload_max_length(limits_.maxBody);
    http_.set_read_timeout(seconds, 0);
    http_.set_write_timeout(seconds, 0);
    // Between requests a kept-alive connection waits at most this; the library notices a stop
    // only between requests, so this is also how long SIGTERM may wait for idle stations.
    http_.set_keep_alive_timeout(std::min<time_t>(seconds, kKeepAliveSeconds));
    // A station posts one beacon after another on one connection: let it keep that up.
    http_.set_keep_alive_max_count(1000);
    // An answer goes out in two writes (head, then body); without this, the second waits for
    // the client's delayed acknowledgement of the first, some 40 ms per request.
    http_.set_tcp_nodelay(true);
    http_.new_task_queue = [connections = limits_.connections] {
        return new BoundedTaskQueue(connections);
    };
    http_.set_socket_options([this](socket_t socket) {
        httplib::default_socket_options(socket);
        listening_ = socket;
    });
    SetErrorAnswers();
}

void CollectorServer::SetErrorAnswers() {
    // Called for every answer of 400 or more: a route's own line stays.
    http_.set_error_handler(httplib::Server::HandlerWithResponse([this](const httplib::Request&,
                                                                        httplib::Response& response) {
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        response.set_content(ErrorLine(response.status, limits_.maxBody) + "\n", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
    http_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr failure) {
            std::string what = "unknown failure";
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& caught) {
                what = caught.what();
            } catch (...) {
            }
            response.status = 500;
            response.set_content("the server failed: " + what + "\n", "text/plain; charset=utf-8");
        });
    http_.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        if (!log_ || response.status < 400)
            return;
        std::string body = response.body;
        while (!body.empty() && body.back() == '\n')
            body.pop_back();
        log_(request.remote_addr + ": " + request.method + " " + request.path + ": " +
             std::to_string(response.status) + " " + body);
    });
}

int CollectorServer::Bind(const ListenAddress& address, std::string& problem) {
    errno = 0;
    int port = -1;
    if (address.port == 0)
        port = http_.bind_to_any_port(address.host);
    else if (http_.bind_to_port(address.host, address.port))
        port = address.port;
    if (port > 0) {
        // The library listens with a backlog of five: of a crowd connecting at once (the
        // team's screens after a restart, stations posting together) all but five would have
        // their connection dropped and tried again by their system a second later. Listening
        // again on the bound socket takes the system's bound instead.
        ::listen(listening_, SOMAXCONN);
        return port;
    }
    problem = "cannot listen on " + AuthorityText(address) +
              (errno != 0 ? " (" + std::string(std::strerror(errno)) + ")" : std::string{});
    return -1;
}

void CollectorServer::Run() {
    http_.listen_after_bind();
}

} // namespace velkor::server
