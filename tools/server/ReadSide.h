#pragma once

#include "ServerCommandLine.h"
#include "dashboard/DashboardContext.h"

#include <httplib.h>

#include <string>
#include <vector>

namespace velkor::server {

// The dashboard as velkor24-server serves it: the archive opened by its name for reading
// (so a read side started before the archive exists answers once it does), and the limits
// found as the window finds them, or the --limits file.
class ReadSide {
public:
    explicit ReadSide(const ServerCommand& command);

    // What the server says about the limits: files passed over, and lines skipped.
    const std::vector<std::string>& Notes() const { return notes_; }
    // Mounts the page and the API. The read side must outlive the server.
    void MountOn(httplib::Server& http);

private:
    dashboard::DashboardContext context_;
    std::vector<std::string> notes_;
};

} // namespace velkor::server
