#pragma once

#include "collector/BatchingCommitter.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace velkor::server {

// What the server's routes share.
struct RouteContext {
    BatchingCommitter& committer;
    std::optional<std::uint32_t> norad;
    std::string archiveName; // as the user gave it, for routes that open the archive to read
};

// Every route the server answers, mounted on one server: the stations' submissions, and here
// too any other family of pages (read-only views of the archive) that shares its port.
void MountRoutes(httplib::Server& http, const RouteContext& context);

} // namespace velkor::server
