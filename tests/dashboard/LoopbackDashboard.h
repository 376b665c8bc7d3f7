#pragma once

#include "archive/OpenArchive.h"
#include "dashboard/MountDashboard.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace velkor::test {

// The dashboard mounted on a real server on 127.0.0.1 at a port the system picks, reading an
// archive file, and a client for it. Stops the server when it goes.
class LoopbackDashboard {
public:
    explicit LoopbackDashboard(const std::string& archivePath, LimitSet limits = LimitSet::Defaults()) {
        context_.openArchive = [archivePath]() -> ArchiveResult<std::unique_ptr<TelemetryArchive>> {
            return OpenArchive(archivePath);
        };
        context_.limits = std::move(limits);
        context_.cacheMilliseconds = 0; // every request sees the archive as it is
        dashboard::MountDashboard(server_, context_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ < 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackDashboard() {
        server_.stop();
        thread_.join();
    }
    LoopbackDashboard(const LoopbackDashboard&) = delete;
    LoopbackDashboard& operator=(const LoopbackDashboard&) = delete;

    httplib::Client Client() const { return httplib::Client("127.0.0.1", port_); }
    int Port() const { return port_; }

private:
    dashboard::DashboardContext context_;
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
};

} // namespace velkor::test
