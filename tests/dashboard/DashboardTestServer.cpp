// The read side on its own for the browser tests, until velkor24-server mounts it: serves
// the dashboard over an archive (a file or a database URI) on 127.0.0.1 at a port the system picks (or the
// one given, to come back where a page left it), and says which on its first line. Usage:
// dashboard_test_server ARCHIVE [LIMITS_FILE|-] [PORT]
#include "archive/OpenArchive.h"
#include "dashboard/MountDashboard.h"
#include "limits/LimitsFile.h"

#include <httplib.h>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: dashboard_test_server ARCHIVE [LIMITS_FILE|-] [PORT]\n";
        return 2;
    }
    const std::string archivePath = argv[1];
    velkor::dashboard::DashboardContext context;
    context.openArchive =
        [archivePath]() -> velkor::ArchiveResult<std::unique_ptr<velkor::TelemetryArchive>> {
        return velkor::OpenArchive(archivePath);
    };
    if (argc >= 3 && std::string(argv[2]) != "-") {
        velkor::LoadedLimits loaded = velkor::LoadLimitsFrom(argv[2]);
        if (loaded.source.empty()) {
            std::cerr << "cannot read the limits file " << argv[2] << "\n";
            return 2;
        }
        context.limits = std::move(loaded.limits);
    }
    httplib::Server server;
    velkor::dashboard::TuneForDashboard(server);
    velkor::dashboard::MountDashboard(server, context);
    int port = argc == 4 ? std::atoi(argv[3]) : 0;
    if (port > 0 && !server.bind_to_port("127.0.0.1", port))
        port = -1;
    else if (port == 0)
        port = server.bind_to_any_port("127.0.0.1");
    if (port < 0) {
        std::cerr << "cannot listen on 127.0.0.1\n";
        return 1;
    }
    std::cout << "listening on " << port << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
