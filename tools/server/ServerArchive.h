#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"

#include <memory>
#include <string>

namespace velkor::server {

// The archive the server writes, opened for writing (made when it is missing): an SQLite
// file's path or a database server's connection URI.
ArchiveResult<std::unique_ptr<TelemetryArchive>> OpenServerArchive(const std::string& name);

} // namespace velkor::server
