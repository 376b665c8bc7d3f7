/*
 * Opens the named archive through OpenArchive with its option's first field set to true.
 */
#include "ServerArchive.h"

#include "archive/OpenArchive.h"

namespace velkor::server {

ArchiveResult<std::unique_ptr<TelemetryArchive>> OpenServerArchive(const std::string& name) {
    return OpenArchive(name, {true});
}

} // namespace velkor::server
